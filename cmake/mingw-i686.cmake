# Cross-compiles for 32-bit Windows with Debian's mingw-w64. The POSIX-threads variant of the
# compilers gives std::thread and std::mutex, which the win32 thread model of gcc 12 lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(OFC_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${OFC_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OFC_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${OFC_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OFC_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The deliverables need only system DLLs and sqlite3.dll: the compiler's own runtime is linked
# in (winpthread too, see windows.cmake).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
