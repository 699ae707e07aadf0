# The Windows build (preset win32, toolchain mingw-i686.cmake): what it needs beyond the shared
# rules of the top-level CMakeLists.txt. Included where the native build finds its packages.

# Version resources and manifests.
enable_language(RC)

# Windows 7 is the oldest system the deliverables support.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601)

# libstdc++ refers to winpthread after winpthread's place on the link line, so it goes in whole.
# Whole, its archive would also bring its own version resource (version.o), which would sit
# beside a deliverable's, and readers that take the first one found would read winpthread's
# name and MIME-less strings. The build links a copy of the archive without that member.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread.a
                OUTPUT_VARIABLE OFC_WINPTHREAD_ARCHIVE OUTPUT_STRIP_TRAILING_WHITESPACE)
set(OFC_WINPTHREAD_COPY ${CMAKE_BINARY_DIR}/winpthread/libwinpthread.a)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/winpthread)
file(COPY_FILE ${OFC_WINPTHREAD_ARCHIVE} ${OFC_WINPTHREAD_COPY})
execute_process(COMMAND ${CMAKE_AR} d ${OFC_WINPTHREAD_COPY} version.o
                COMMAND_ERROR_IS_FATAL ANY)
string(APPEND CMAKE_CXX_STANDARD_LIBRARIES
       " -Wl,--whole-archive ${OFC_WINPTHREAD_COPY} -Wl,--no-whole-archive")

# Programs, tests and sqlite3.dll side by side, so each finds the DLL beside it.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Programs the build runs (the prepared database) and the tests run under Wine, in a prefix of
# the build tree.
set(OFC_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run_in_wine.sh ${OFC_WINE_PREFIX})

include(${CMAKE_CURRENT_LIST_DIR}/windows_sqlite.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/windows_googletest.cmake)

# nlohmann/json is header-only: the host's copy serves, but /usr/include itself must not reach
# the cross compiler, so the headers are seen through a folder of their own.
find_path(OFC_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH REQUIRED)
set(OFC_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${OFC_HOST_HEADERS})
file(CREATE_LINK ${OFC_NLOHMANN_INCLUDE}/nlohmann ${OFC_HOST_HEADERS}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${OFC_HOST_HEADERS})

# What a user downloads carries no debug information: each shipped program and library goes into
# dist/ stripped of it and of its symbol table, and both stay in symbols/ beside dist/ (never
# shipped), named by the stripped file's debug link, for reading crash reports.
set(OFC_SYMBOLS_DIR ${CMAKE_BINARY_DIR}/symbols)
function(ofc_ship_without_debug_information target)
  set(symbols ${OFC_SYMBOLS_DIR}/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${OFC_SYMBOLS_DIR}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${symbols}
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${symbols} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# The files the setup program finds beside it, as far as they exist (the top-level rules add
# the prepared ofcache.db). INI files are written with Windows line ends.
set(OFC_WINDOWS_DIST ${CMAKE_BINARY_DIR}/dist)
file(GENERATE OUTPUT ${OFC_WINDOWS_DIST}/ofcache.ini CONTENT "[webcontrols]\r\nstatus=0\r\n")
file(GENERATE OUTPUT ${OFC_WINDOWS_DIST}/Plugin.ini
     CONTENT "[Config]\r\nVersion=${PROJECT_VERSION}\r\n")
add_custom_command(TARGET sqlite3 POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${OFC_WINDOWS_DIST}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:sqlite3> ${OFC_WINDOWS_DIST}/
  VERBATIM)
