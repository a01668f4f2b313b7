# SPDX-License-Identifier: MIT
# The control and the drive stack as one shared library for Linux programs that embed the
# control: libpelorin.so with its soname, its public headers under include/pelorin, a pkg-config
# file and a CMake package (find_package(Pelorin), target Pelorin::pelorin).
if(NOT TARGET pelorin_control OR NOT TARGET pelorin_emulator)
  return()
endif()

# The layers are static libraries of position-independent code; the shared library takes every
# object of them, so that the control registers its class as it does in the tool.
set(pelorin_library_layers pelorin_control pelorin_engine pelorin_drive pelorin_transport pelorin_automation
    pelorin_emulator pelorin_platform)
add_library(pelorin_library SHARED ${CMAKE_CURRENT_LIST_DIR}/library/library.cpp)
set(layer_archives)
foreach(layer ${pelorin_library_layers})
  list(APPEND layer_archives $<TARGET_FILE:${layer}>)
endforeach()
find_package(Threads REQUIRED)
target_link_libraries(pelorin_library PRIVATE
  -Wl,--whole-archive ${layer_archives} -Wl,--no-whole-archive Threads::Threads ${CMAKE_DL_LIBS})
add_dependencies(pelorin_library ${pelorin_library_layers})
target_link_options(pelorin_library PRIVATE LINKER:-z,defs
  LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/library/pelorin.map)
set_property(TARGET pelorin_library APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/library/pelorin.map)
set_target_properties(pelorin_library PROPERTIES
  OUTPUT_NAME pelorin VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
install(TARGETS pelorin_library
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT library)

# The public headers are the host's, and only they are installed: the control's interface, its
# host, its events and constants, the encoder interface and the virtual drives a host may name in
# PELORIN_DRIVES: every header of src/pelorin/, which include only the standard library and each
# other (the build checks it). A host includes them as <pelorin/host.h>.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/pelorin/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pelorin
  COMPONENT library FILES_MATCHING PATTERN "*.h")

# Both descriptions find the library relative to themselves, so an installed copy may be moved
# (or unpacked from a package) anywhere.
file(RELATIVE_PATH pelorin_pc_to_prefix /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
file(RELATIVE_PATH pelorin_config_to_prefix /p/${CMAKE_INSTALL_LIBDIR}/cmake/Pelorin /p)
configure_file(${CMAKE_CURRENT_LIST_DIR}/library/pelorin.pc.in ${PROJECT_BINARY_DIR}/pelorin.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pelorin.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT library)
include(CMakePackageConfigHelpers)
configure_file(${CMAKE_CURRENT_LIST_DIR}/library/PelorinConfig.cmake.in ${PROJECT_BINARY_DIR}/PelorinConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PelorinConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PelorinConfig.cmake ${PROJECT_BINARY_DIR}/PelorinConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Pelorin COMPONENT library)
