# Fetches a pinned npm package with `npm pack` into FOLDER/download and checks its SHA-256 against
# the pin before anything in it is unpacked; OUT names the checked tarball. A wrong checksum or a
# failed fetch stops the configure step. The caller keys FOLDER by the pin, so that a new pin never
# reuses an old download, and removes FOLDER/download once it has unpacked what it needs.
function(ofc_fetch_npm_package PACKAGE SHA256 FOLDER PURPOSE OUT)
  find_program(OFC_NPM npm REQUIRED)
  set(download ${FOLDER}/download)
  file(REMOVE_RECURSE ${FOLDER})
  file(MAKE_DIRECTORY ${download})
  message(STATUS "Fetching ${PACKAGE} for ${PURPOSE}")
  execute_process(
    COMMAND ${OFC_NPM} pack ${PACKAGE} --pack-destination ${download} --ignore-scripts --silent
    WORKING_DIRECTORY ${download}
    RESULT_VARIABLE result
    OUTPUT_QUIET)
  file(GLOB package ${download}/*.tgz)
  list(LENGTH package count)
  if(NOT result EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "npm pack ${PACKAGE} failed")
  endif()
  file(SHA256 ${package} actual)
  if(NOT actual STREQUAL SHA256)
    file(REMOVE_RECURSE ${FOLDER})
    message(FATAL_ERROR "${PACKAGE}: SHA-256 ${actual}, expected ${SHA256}")
  endif()
  set(${OUT} ${package} PARENT_SCOPE)
endfunction()
