# The 32-bit plug-in host, with the test and sample plug-ins built as 32-bit libraries, from a
# build of its own (the multilib compiler, cmake/toolchains/linux-i686.cmake). The host goes beside
# the editor and beside the test programs, where the editor looks for it; the 32-bit libraries
# stay in that build's folders, from which the tests of the 32-bit host take them.
if(CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  message(FATAL_ERROR "QUORVEL_HOST_I686 is for a 64-bit Linux build")
endif()
include(ExternalProject)
set(QUORVEL_I686_DIR ${CMAKE_BINARY_DIR}/i686)
set(i686_host ${QUORVEL_I686_DIR}/bin/quorvel-plugin-host-i686)
ExternalProject_Add(quorvel_i686
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${QUORVEL_I686_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchains/linux-i686.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DQUORVEL_GUI=OFF -DQUORVEL_BENCH=OFF -DQUORVEL_TESTS=ON
    -DQUORVEL_WERROR=${QUORVEL_WERROR} -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target quorvel-plugin-host quorvel_test_plugins
    quorvel_sample_plugins
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${i686_host}
  INSTALL_COMMAND ${CMAKE_COMMAND} -E copy ${i686_host} ${CMAKE_BINARY_DIR}/bin/
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests/bin
    COMMAND ${CMAKE_COMMAND} -E copy ${i686_host} ${CMAKE_BINARY_DIR}/tests/bin/
  USES_TERMINAL_BUILD ON)
