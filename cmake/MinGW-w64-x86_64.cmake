# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64-x86_64.cmake
# The programs link the GCC runtime and winpthreads statically, so that they
# run on a Windows that has none of them. Tests run under Wine when it is
# there.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARNETTA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARNETTA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNETTA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNETTA_MINGW_PREFIX}-windres)

# Libraries and headers come from the MinGW tree only; host programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VARNETTA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run quietly, in a Wine prefix of the build's own, which is made
# without offering to install Wine's .NET and browser engines.
find_program(VARNETTA_WINE NAMES wine wine64)
if(VARNETTA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
                                    WINEDLLOVERRIDES=mscoree,mshtml= ${VARNETTA_WINE})
endif()
