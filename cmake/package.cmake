# SPDX-License-Identifier: MIT
# The Debian package, `cpack -G DEB` in the build folder: everything `cmake --install` puts, in
# /usr, with its dependencies found from the binaries (dpkg-shlibdeps), the licence as the
# package's copyright file and a changelog, compressed as Debian keeps them.
set(debian_folder ${PROJECT_BINARY_DIR}/debian)
add_custom_command(OUTPUT ${debian_folder}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${debian_folder}
  COMMAND ${PELORIN_GZIP} -9nc ${CMAKE_CURRENT_LIST_DIR}/debian/changelog > ${debian_folder}/changelog.Debian.gz
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
add_custom_target(pelorin_debian_changelog ALL DEPENDS ${debian_folder}/changelog.Debian.gz)
# Only the package takes these, in place of the licence file: `cmake --install` leaves them out.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${debian_folder}/changelog.Debian.gz
  DESTINATION ${pelorin_docdir} COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelorin)
set(CPACK_PACKAGE_VENDOR "The Pelorin developers")
set(CPACK_PACKAGE_CONTACT "The Pelorin developers <developers@pelorin.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "secure audio CD ripper and embeddable CD-audio extraction control")
set(CPACK_PACKAGE_DESCRIPTION "Pelorin reads audio CDs exactly: overlapping reads joined where the
drive slipped, every track checked against the AccurateRip database, a
second pass and re-reads where it cannot confirm a track, and a sealed log
of what was done. It rips to WAV, FLAC or MP3 with a cue sheet and a
playlist, and offers a virtual drive with a disc, a drive profile and
faults for trying CD programs. The control it is built on is included as
a shared library with its headers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL runtime library debian)
set(CPACK_DEBIAN_PACKAGE_NAME pelorin)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://pelorin.invalid/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library's own directory, for dpkg-shlibdeps to resolve the tool's and the library's needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The library's folder is one ldconfig knows: the trigger lets it run once per dpkg run.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
include(CPack)
