# Cross-compiles the 32-bit Windows build with Debian's MinGW-w64 toolchain. The posix thread
# flavour supplies std::thread and std::mutex; everything is linked statically so that no
# MinGW runtime library has to travel with the programs and the control.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Wine prefers its own builtin of a system library to a file of the same name, even one loaded by
# full path; the emulated ASPI library carries the name of the system one, so the native file wins.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDLLOVERRIDES=wnaspi32=n wine)
