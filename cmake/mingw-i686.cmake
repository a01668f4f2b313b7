# Cross-compiles the 32-bit Windows build with Debian's MinGW-w64 toolchain.
set(PELORIN_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Wine prefers its own builtin of a system library to a file of the same name, even one loaded by
# full path; the emulated ASPI library carries the name of the system one, so the native file wins.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDLLOVERRIDES=wnaspi32=n wine)
