# 32-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-i686-posix); tests run under Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VANTROPE_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
