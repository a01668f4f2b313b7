# Cross-compiles the 64-bit Windows build, for 64-bit hosts, with Debian's MinGW-w64 toolchain.
set(PELORIN_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# The 64-bit loader itself, in the 64-bit prefix that the suite makes: `wine` would start the
# 32-bit loader first and hand each program over, a hop that now and then fails under load.
# Debian's Wine has no preloader to hold the addresses Windows fixes (the shared user data at
# 7FFE0000h) before the system places anything else: with the layout randomised, now and then a
# program dies at start with "failed to map the shared user data". Without randomisation the
# layout is the same every time.
set(CMAKE_CROSSCOMPILING_EMULATOR setarch -R /usr/lib/wine/wine64)
