# 32-bit x86 Linux with the multilib compiler (Debian's gcc-multilib and g++-multilib). It builds
# the 32-bit plug-in host and plug-ins; on a machine that runs no 32-bit code natively they run
# through qemu-i386 registered with binfmt_misc (scripts/i386-binfmt.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT -m32)
# GCC 12 warns of an overlap in std::string's own code at -O2 on i686 (a false alarm, GCC bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-m32 -Wno-restrict")
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
# The 64-bit system's pkg-config files name 64-bit libraries: none is taken.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig)
