# Runs one fuzz target for a bounded time from a fresh copy of its seed corpus, so that the
# repository's corpus never grows. Fails when the target reports a crash, a sanitizer finding,
# a timeout or a leak; the input that did it is left in WORK/artifacts/.
#   cmake -DTARGET=... -DSEEDS=... -DWORK=... -DSECONDS=... -P run_fuzz_target.cmake
foreach(variable TARGET SEEDS WORK SECONDS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "run_fuzz_target.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
file(GLOB seeds ${SEEDS}/*)
file(COPY ${seeds} DESTINATION ${WORK}/corpus)

execute_process(
  COMMAND ${TARGET} -max_total_time=${SECONDS} -timeout=10 -print_final_stats=1
          -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TARGET} failed (${result}); see ${WORK}/artifacts/")
endif()
