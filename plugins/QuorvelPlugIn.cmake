# quorvel_add_plugin(<target> [<source>...] [SOURCES <source>...] [OUTPUT_DIR <folder>] [OUTPUT_NAME <name>])
# Builds a plug-in library the way the editor expects it: a loadable module named <name> (the
# target's name by default) plus the platform's library suffix, with no "lib" prefix, only the
# exports marked QUORVEL_EXPORT visible, and on 32-bit MinGW with undecorated stdcall export names
# (--kill-at). OUTPUT_DIR is where it lands (the build folder of the current directory by default).
#
# Inside this repository the contract header comes from the source tree; in an author's project
# it comes from the installed package (find_package(QuorvelPlugIn), target Quorvel::PlugInHeader).
function(quorvel_add_plugin target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT_DIR;OUTPUT_NAME" "SOURCES")
  set(sources ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  if(NOT sources)
    message(FATAL_ERROR "quorvel_add_plugin(${target}): no source files given")
  endif()
  add_library(${target} MODULE ${sources})
  if(TARGET Quorvel::PlugInHeader)
    target_link_libraries(${target} PRIVATE Quorvel::PlugInHeader)
  else()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(DEFINED ARG_OUTPUT_DIR)
    # $<1:...> keeps multi-configuration generators from adding a folder per configuration.
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY $<1:${ARG_OUTPUT_DIR}>)
  endif()
  if(DEFINED ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  if(COMMAND quorvel_warnings)
    quorvel_warnings(${target})
  endif()
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4 AND NOT MSVC)
    # The functions are __stdcall (QUORVEL_CALL); the editor looks them up by their plain names.
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  endif()
endfunction()
