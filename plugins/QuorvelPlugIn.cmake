# quorvel_add_plugin(<target> OUTPUT_DIR <folder> [OUTPUT_NAME <name>] SOURCES <files>...)
# Builds a plug-in library the way the editor expects it: a loadable module named <name> (the
# target's name by default) plus the library suffix, with no "lib" prefix, only the exports marked QUORVEL_EXPORT visible, and on 32-bit
# Windows with undecorated export names.
function(quorvel_add_plugin target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT_DIR;OUTPUT_NAME" "SOURCES")
  add_library(${target} MODULE ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # $<1:...> keeps multi-configuration generators from adding a folder per configuration.
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY $<1:${ARG_OUTPUT_DIR}>
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(DEFINED ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  quorvel_warnings(${target})
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4 AND NOT MSVC)
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  endif()
endfunction()
