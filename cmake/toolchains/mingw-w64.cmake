# Shared part of the MinGW-w64 toolchain files: set VANTROPE_MINGW_TRIPLE, then include
# this. The -posix compilers are used because GoogleTest needs the POSIX thread model;
# everything is linked statically, so that the .exe runs without any DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VANTROPE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTROPE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTROPE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VANTROPE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# zlib (Debian: libz-mingw-w64-dev) as the static library, not the import library of a DLL.
set(ZLIB_USE_STATIC_LIBS ON)

# Tests and test discovery run the .exe files under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
