# Shared part of the MinGW-w64 toolchain files; QUORVEL_MINGW_TRIPLE names the target.
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${QUORVEL_MINGW_TRIPLE})

# The posix variant has std::thread and std::mutex.
set(CMAKE_C_COMPILER ${QUORVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVEL_MINGW_TRIPLE}-windres)

# QUORVEL_WINDOWS_PREFIX: a folder of further Windows libraries, such as a wxWidgets build.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_MINGW_TRIPLE} ${QUORVEL_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in: the programs and plug-ins need no MinGW DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# 64-bit programs run here under Wine's 64-bit loader (Debian's wine64 package); ctest uses it.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  find_program(QUORVEL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(QUORVEL_WINE64 NAMES wine64)
  if(QUORVEL_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_WINE64})
  endif()
endif()
