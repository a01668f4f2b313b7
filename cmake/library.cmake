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
target_link_options(pelorin_library PRIVATE LINKER:-z,defs)
set_target_properties(pelorin_library PROPERTIES
  OUTPUT_NAME pelorin VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
install(TARGETS pelorin_library
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT library)

# The public headers are the host's: the control, its host, its events and the encoder
# interface, and the virtual drives a host may name in PELORIN_DRIVES. They are installed with
# every header they include, found by the compiler when the library is installed, each under
# its own path in src/ so that a host includes them as the suites do ("control/pelorin_host.h").
set(PELORIN_PUBLIC_HEADERS control/pelorin_host.h control/pelorin_ctrl.h control/pelorin_events.h
    engine/audio_encoder.h emulator/drive/virtual_drive_table.h)
install(CODE "
  set(PELORIN_CXX \"${CMAKE_CXX_COMPILER}\")
  set(PELORIN_SOURCE \"${PROJECT_SOURCE_DIR}/src\")
  set(PELORIN_STAGE \"${PROJECT_BINARY_DIR}/public-headers\")
  set(PELORIN_PUBLIC_HEADERS \"${PELORIN_PUBLIC_HEADERS}\")
  set(PELORIN_INCLUDE_DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_INCLUDEDIR}/pelorin\")"
  COMPONENT library)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/library/install_headers.cmake COMPONENT library)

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
