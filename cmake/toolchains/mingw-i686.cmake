# Cross compiling for 32-bit Windows with Debian's MinGW-w64 (posix threads variant).
set(QUORVEL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
