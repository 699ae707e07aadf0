# acorn, the JavaScript parser that checks the page script's syntax against ECMAScript 3. npm
# fetches the pinned package into the build tree; its SHA-256 must match the pin before anything
# in it is unpacked. Nothing of it is committed. Sets OFC_ACORN_SCRIPT to its CommonJS build.
set(OFC_ACORN_NPM_PACKAGE acorn@8.19.2)
set(OFC_ACORN_NPM_SHA256 1ba033910f0e1ad8619193ab37c1319eaea004a103501f346585732f4bf1cba8)

# Keyed by the pin, so that a new pin never reuses an old download.
set(OFC_ACORN_DIR ${CMAKE_BINARY_DIR}/_deps/acorn-${OFC_ACORN_NPM_SHA256})
set(OFC_ACORN_SCRIPT ${OFC_ACORN_DIR}/package/dist/acorn.js)

if(NOT EXISTS ${OFC_ACORN_SCRIPT})
  include(${CMAKE_CURRENT_LIST_DIR}/npm_package.cmake)
  ofc_fetch_npm_package(${OFC_ACORN_NPM_PACKAGE} ${OFC_ACORN_NPM_SHA256} ${OFC_ACORN_DIR}
                        "the page script's syntax check" package)
  file(ARCHIVE_EXTRACT INPUT ${package} DESTINATION ${OFC_ACORN_DIR}
       PATTERNS package/dist/acorn.js package/LICENSE)
  file(REMOVE_RECURSE ${OFC_ACORN_DIR}/download)
endif()
