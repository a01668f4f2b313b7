# Makes the target nlohmann_json::nlohmann_json available to the directory that includes this.
# The library is header-only, so the Windows build uses the host's copy of the headers. Only their
# own folder is exposed, through a staging folder: the host's include folder as a whole would put
# Linux system headers in front of MinGW's.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3 REQUIRED)
  return()
endif()

find_path(PELORIN_HOST_NLOHMANN_JSON_ROOT nlohmann/json.hpp
  PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT PELORIN_HOST_NLOHMANN_JSON_ROOT)
  message(FATAL_ERROR "nlohmann/json.hpp not found on the host (Debian package nlohmann-json3-dev)")
endif()
set(stage ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${stage})
file(CREATE_LINK ${PELORIN_HOST_NLOHMANN_JSON_ROOT}/nlohmann ${stage}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${stage})
