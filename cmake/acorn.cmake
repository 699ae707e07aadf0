# acorn, the JavaScript parser that checks the page script's syntax against ECMAScript 3. npm
# fetches the pinned package into the build tree; its SHA-256 must match the pin before anything
# in it is unpacked. Nothing of it is committed. Sets OFC_ACORN_SCRIPT to its CommonJS build.
set(OFC_ACORN_NPM_PACKAGE acorn@8.19.2)
set(OFC_ACORN_NPM_SHA256 1ba033910f0e1ad8619193ab37c1319eaea004a103501f346585732f4bf1cba8)

# Keyed by the pin, so that a new pin never reuses an old download.
set(OFC_ACORN_DIR ${CMAKE_BINARY_DIR}/_deps/acorn-${OFC_ACORN_NPM_SHA256})
set(OFC_ACORN_SCRIPT ${OFC_ACORN_DIR}/package/dist/acorn.js)

if(NOT EXISTS ${OFC_ACORN_SCRIPT})
  find_program(OFC_NPM npm REQUIRED)
  set(download ${OFC_ACORN_DIR}/download)
  file(REMOVE_RECURSE ${OFC_ACORN_DIR})
  file(MAKE_DIRECTORY ${download})
  message(STATUS "Fetching ${OFC_ACORN_NPM_PACKAGE} for the page script's syntax check")
  execute_process(
    COMMAND ${OFC_NPM} pack ${OFC_ACORN_NPM_PACKAGE} --pack-destination ${download}
            --ignore-scripts --silent
    WORKING_DIRECTORY ${download}
    RESULT_VARIABLE result
    OUTPUT_QUIET)
  file(GLOB package ${download}/*.tgz)
  list(LENGTH package count)
  if(NOT result EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "npm pack ${OFC_ACORN_NPM_PACKAGE} failed")
  endif()
  file(SHA256 ${package} actual)
  if(NOT actual STREQUAL OFC_ACORN_NPM_SHA256)
    file(REMOVE_RECURSE ${OFC_ACORN_DIR})
    message(FATAL_ERROR "${OFC_ACORN_NPM_PACKAGE}: SHA-256 ${actual}, "
                        "expected ${OFC_ACORN_NPM_SHA256}")
  endif()
  file(ARCHIVE_EXTRACT INPUT ${package} DESTINATION ${OFC_ACORN_DIR}
       PATTERNS package/dist/acorn.js package/LICENSE)
  file(REMOVE_RECURSE ${download})
endif()
