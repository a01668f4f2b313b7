# SPDX-License-Identifier: MIT
# What `cmake --install` puts where, on Linux: the tool with its preload library, the embeddable
# library (cmake/library.cmake), the man pages, the shell completions, the documents and the
# licence; and the Debian package made of them (cmake/package.cmake).
# A sanitized build is for the suites, never installed: it makes none of this.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT TARGET pelorin OR NOT PELORIN_SANITIZE STREQUAL "")
  return()
endif()
include(GNUInstallDirs)
# Named for the package, as Debian and most systems name the folder.
set(pelorin_docdir ${CMAKE_INSTALL_DATADIR}/doc/pelorin)

install(TARGETS pelorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
# `pelorin vdrive` looks for its library in ../lib/pelorin from the tool (src/vdrive/launch.cpp),
# a private folder whatever the system calls its library folder.
if(TARGET pelorin_vdrive)
  install(TARGETS pelorin_vdrive LIBRARY DESTINATION lib/pelorin COMPONENT runtime)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/library.cmake)

# The man pages: pelorin(1) from its template and the tool's own help, the description file's
# page as written; both compressed, as man finds them and packages want them.
find_program(PELORIN_GZIP gzip REQUIRED)
set(man_folder ${PROJECT_BINARY_DIR}/man)
set(man_source ${PROJECT_SOURCE_DIR}/docs/man)
add_custom_command(OUTPUT ${man_folder}/pelorin.1.gz ${man_folder}/pelorin-vdrive-description.5.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${man_folder}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/man_page.sh $<TARGET_FILE:pelorin> ${man_source}/pelorin.1.in
          ${man_folder}/pelorin.1 ${PROJECT_VERSION}
  COMMAND ${PELORIN_GZIP} -9nf ${man_folder}/pelorin.1
  COMMAND ${PELORIN_GZIP} -9nc ${man_source}/pelorin-vdrive-description.5 > ${man_folder}/pelorin-vdrive-description.5.gz
  DEPENDS pelorin ${man_source}/pelorin.1.in ${man_source}/pelorin-vdrive-description.5
          ${CMAKE_CURRENT_LIST_DIR}/man_page.sh
  COMMENT "Making the man pages")
add_custom_target(pelorin_man ALL DEPENDS ${man_folder}/pelorin.1.gz ${man_folder}/pelorin-vdrive-description.5.gz)
install(FILES ${man_folder}/pelorin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
install(FILES ${man_folder}/pelorin-vdrive-description.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5 COMPONENT runtime)

# The completions, where bash-completion and zsh look for them by the command's name.
install(FILES ${PROJECT_SOURCE_DIR}/docs/completion/pelorin.bash RENAME pelorin
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/docs/completion/_pelorin
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT runtime)

# The documents, with the example host; the licence beside them (a Debian package carries it as
# its copyright file instead: cmake/package.cmake).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${pelorin_docdir} COMPONENT runtime
  FILES_MATCHING PATTERN "*.md" PATTERN "*.cpp" PATTERN "man" EXCLUDE PATTERN "completion" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${pelorin_docdir} COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${pelorin_docdir} COMPONENT licence)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
