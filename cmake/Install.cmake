# What `cmake --install` puts where, and the Debian package CPack builds from it.
#   <prefix>/lib/quorvel/            the editor and its web view module, the plug-in host, the checker,
#                                    PlugIns/ with the samples
#   <prefix>/bin/                    quorvel and quorvel-plugin-check, links to the programs above
#   <prefix>/include/quorvel/        plugins/QuorvelPlugIn.h, the contract header
#   <prefix>/lib/cmake/QuorvelPlugIn the package config for plug-in authors
#   <prefix>/share/                  the desktop entry, the icons, the guide and the template project
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The plug-in author's package. The header keeps its folder so that sources include it as
# "plugins/QuorvelPlugIn.h" in this tree and out of it.
set(QUORVEL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/quorvel)
set(QUORVEL_INSTALL_CMAKEDIR lib/cmake/QuorvelPlugIn)
install(FILES plugins/QuorvelPlugIn.h DESTINATION ${QUORVEL_INSTALL_INCLUDEDIR}/plugins COMPONENT author)
configure_package_config_file(cmake/package/QuorvelPlugInConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/QuorvelPlugInConfig.cmake
  INSTALL_DESTINATION ${QUORVEL_INSTALL_CMAKEDIR}
  PATH_VARS QUORVEL_INSTALL_INCLUDEDIR)
# The contract changes only with the major version.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/QuorvelPlugInConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/package/QuorvelPlugInConfig.cmake
  ${CMAKE_BINARY_DIR}/package/QuorvelPlugInConfigVersion.cmake plugins/QuorvelPlugIn.cmake
  DESTINATION ${QUORVEL_INSTALL_CMAKEDIR} COMPONENT author)
install(DIRECTORY examples/plugins/template DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel COMPONENT author)
# The guide goes into the template as GUIDE.md, the samples' sources beside the template; the
# guide's links, written for the source tree, are pointed at the installed files.
set(QUORVEL_SAMPLE_SOURCES Link.c Bold.c Table.c Background.c StyleSheet.c Footer.c)
list(TRANSFORM QUORVEL_SAMPLE_SOURCES PREPEND examples/plugins/ OUTPUT_VARIABLE sample_sources)
install(FILES ${sample_sources} DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel/samples COMPONENT author)
file(RELATIVE_PATH guide_to_header /${CMAKE_INSTALL_DATADIR}/quorvel/template
  /${QUORVEL_INSTALL_INCLUDEDIR}/plugins/QuorvelPlugIn.h)
file(READ examples/plugins/README.md guide)
string(REPLACE "](../../plugins/QuorvelPlugIn.h)" "](${guide_to_header})" guide "${guide}")
string(REPLACE "](template)" "](.)" guide "${guide}")
foreach(source ${QUORVEL_SAMPLE_SOURCES})
  string(REPLACE "](${source})" "](../samples/${source})" guide "${guide}")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/package/GUIDE.md "${guide}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS examples/plugins/README.md)
install(FILES ${CMAKE_BINARY_DIR}/package/GUIDE.md DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel/template
  COMPONENT author)

if(WIN32)
  return()  # the Windows editor ships as a zip (scripts/windows/build-editor.sh)
endif()

# The programs live together in one folder, with PlugIns/ beside the editor where it looks.
set(QUORVEL_INSTALL_APPDIR lib/quorvel)  # not the multiarch folder: a private folder of programs
foreach(program Quorvel quorvel-plugin-host quorvel-plugin-check)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${QUORVEL_INSTALL_APPDIR} COMPONENT editor)
  endif()
endforeach()
# The preview's browser engine, a module the editor loads from beside itself.
if(TARGET QuorvelWebView)
  install(TARGETS QuorvelWebView LIBRARY DESTINATION ${QUORVEL_INSTALL_APPDIR} COMPONENT editor)
endif()
foreach(name Link Bold Table Background StyleSheet Footer)
  install(TARGETS sample_plugin_${name} LIBRARY DESTINATION ${QUORVEL_INSTALL_APPDIR}/PlugIns COMPONENT editor)
endforeach()

# Relative links, so the tree works wherever it is unpacked.
function(quorvel_install_link link target)
  file(RELATIVE_PATH relative /${CMAKE_INSTALL_BINDIR} /${QUORVEL_INSTALL_APPDIR}/${target})
  set(staged ${CMAKE_BINARY_DIR}/package/links/${link})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package/links)
  file(CREATE_LINK ${relative} ${staged} SYMBOLIC)
  install(FILES ${staged} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT editor)
endfunction()
if(TARGET Quorvel)
  quorvel_install_link(quorvel Quorvel)
endif()
if(TARGET quorvel-plugin-check)
  quorvel_install_link(quorvel-plugin-check quorvel-plugin-check)
endif()

# Desktop entry and icons in the hicolor theme.
install(FILES resources/quorvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT editor)
foreach(size 16 32 48 64 128 256)
  install(FILES resources/icons/hicolor/quorvel-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quorvel.png COMPONENT editor)
endforeach()
install(FILES resources/icons/app.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME quorvel.svg COMPONENT editor)
# What software centres show: the AppStream metadata, with the version of this build.
set(VERSION ${PROJECT_VERSION})
configure_file(resources/org.example.quorvel.metainfo.xml ${CMAKE_BINARY_DIR}/package/org.example.quorvel.metainfo.xml
  @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/org.example.quorvel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  COMPONENT editor)

include(cmake/DebianPackage.cmake)
