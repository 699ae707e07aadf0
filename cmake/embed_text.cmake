# embed_text(INPUT OUTPUT SYMBOL): writes a C++ source that defines `extern const char SYMBOL[]`
# in namespace ofc holding the bytes of INPUT, regenerated whenever INPUT changes.
function(embed_text input output symbol)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_text_run.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/embed_text_run.cmake
    VERBATIM)
endfunction()
