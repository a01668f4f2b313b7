# SPDX-License-Identifier: MIT
# Installs the public headers and every header of ours they include, as the compiler finds them,
# each with the licence's identifier at its top. Run by `cmake --install` with PELORIN_CXX,
# PELORIN_SOURCE (src/), PELORIN_STAGE, PELORIN_PUBLIC_HEADERS and PELORIN_INCLUDE_DESTINATION set.
file(REMOVE_RECURSE ${PELORIN_STAGE})
file(MAKE_DIRECTORY ${PELORIN_STAGE})
set(probe "")
foreach(header ${PELORIN_PUBLIC_HEADERS})
  string(APPEND probe "#include \"${header}\"\n")
endforeach()
file(WRITE ${PELORIN_STAGE}/probe.cpp "${probe}")
execute_process(COMMAND ${PELORIN_CXX} -std=c++20 -I${PELORIN_SOURCE} -MM ${PELORIN_STAGE}/probe.cpp
  OUTPUT_VARIABLE dependencies RESULT_VARIABLE failed)
file(REMOVE ${PELORIN_STAGE}/probe.cpp)
if(failed)
  message(FATAL_ERROR "The public headers do not compile: ${dependencies}")
endif()
string(REPLACE "\\\n" " " dependencies "${dependencies}")
string(REGEX REPLACE "[ \t\r\n]+" ";" dependencies "${dependencies}")
foreach(path ${dependencies})
  if(NOT path MATCHES "^${PELORIN_SOURCE}/(.+\\.h)$")
    continue()
  endif()
  set(relative ${CMAKE_MATCH_1})
  file(READ ${path} text)
  file(WRITE ${PELORIN_STAGE}/include/${relative} "// SPDX-License-Identifier: MIT\n${text}")
endforeach()
file(INSTALL ${PELORIN_STAGE}/include/ DESTINATION ${PELORIN_INCLUDE_DESTINATION})
