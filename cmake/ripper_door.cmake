# The ripper's door, kept by the build: a unit outside src/ripper may include of the ripper only
# the headers listed in PELORIN_RIPPER_PUBLIC_HEADERS (src/ripper/CMakeLists.txt). Run as a script
# (cmake -P) by pelorin_check_ripper_door with LISTS (a file setting SOURCES and ALLOWED) and STAMP.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.22)
  include("${LISTS}")
  set(bad "")
  foreach(source IN LISTS SOURCES)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"ripper/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"(ripper/[^\"]*)\".*$" "\\1" header "${line}")
      if(NOT header IN_LIST ALLOWED)
        string(APPEND bad "\n  ${source}: ${header}")
      endif()
    endforeach()
  endforeach()
  if(bad)
    message(FATAL_ERROR "These units reach past the ripper's door (only its public headers may be included;"
                        " see src/ripper/CMakeLists.txt):${bad}")
  endif()
  file(TOUCH "${STAMP}")
  return()
endif()

# Checks the sources of `directory` before `target` is built, and again whenever one changes.
function(pelorin_check_ripper_door target directory)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${directory}/*.h" "${directory}/*.cpp")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_ripper_door.stamp")
  set(lists "${CMAKE_CURRENT_BINARY_DIR}/${target}_ripper_door.cmake")
  file(CONFIGURE OUTPUT "${lists}" CONTENT "set(SOURCES \"${sources}\")\nset(ALLOWED \"${PELORIN_RIPPER_PUBLIC_HEADERS}\")\n")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} "-DLISTS=${lists}" "-DSTAMP=${stamp}" -P "${PROJECT_SOURCE_DIR}/cmake/ripper_door.cmake"
    DEPENDS ${sources} "${lists}" "${PROJECT_SOURCE_DIR}/cmake/ripper_door.cmake"
    COMMENT "Checking that ${target} includes only the ripper's public headers"
    VERBATIM)
  add_custom_target(${target}_ripper_door DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_ripper_door)
endfunction()
