# The Debian package: `cpack -G DEB` in a build configured with CMAKE_INSTALL_PREFIX=/usr
# (scripts/package-deb.sh does all of it). Dependencies come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Quorvel team")
set(CPACK_PACKAGE_CONTACT "${QUORVEL_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for single HTML pages with native plug-ins")
# CPack puts the summary first and indents these lines; an empty line becomes a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvel edits one HTML page at a time: its source with syntax colouring and
its rendering in a preview. Its interface is in Simplified Chinese.

Plug-ins are native libraries in /usr/lib/quorvel/PlugIns. The package holds
six sample plug-ins, the checker quorvel-plugin-check for plug-in authors,
the contract header and a CMake package with a template project.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvel team <${QUORVEL_CONTACT}>")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/quorvel")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR OFF)

# Debian's documentation files: copyright as is, the changelog (of a native package) compressed
# the reproducible way.
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
set(VERSION ${PROJECT_VERSION})
configure_file(packaging/debian/changelog ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_BINARY_DIR}/package/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/package/changelog VERBATIM)
  add_custom_target(quorvel_debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${docdir} COMPONENT editor)
endif()
install(FILES packaging/debian/copyright DESTINATION ${docdir} COMPONENT editor)
if(GZIP_PROGRAM)
  foreach(page quorvel quorvel-plugin-check)
    set(gz ${CMAKE_BINARY_DIR}/package/${page}.1.gz)
    add_custom_command(OUTPUT ${gz}
      COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/debian/${page}.1 > ${gz}
      DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/${page}.1)
    add_custom_target(quorvel_man_${page} ALL DEPENDS ${gz})
    install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT editor)
  endforeach()
endif()

include(CPack)
