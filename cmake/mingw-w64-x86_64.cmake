# Cross build for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DORKA_TESTS=OFF
# The result is a statically linked console program, build-win/orka.exe,
# that needs no MinGW runtime DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORKA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORKA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORKA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORKA_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW tree only; build tools from the
# host.
set(CMAKE_FIND_ROOT_PATH /usr/${ORKA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
