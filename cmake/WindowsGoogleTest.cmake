# SPDX-License-Identifier: GPL-3.0-or-later
# GoogleTest for the Windows build, compiled from the sources that Debian's
# googletest package installs.
set(googletestSource /usr/src/googletest)
if(NOT EXISTS ${googletestSource}/CMakeLists.txt)
  message(FATAL_ERROR "The Windows tests need GoogleTest's sources in ${googletestSource}: install the Debian "
                      "package googletest (scripts/install-deps.sh windows does).")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${googletestSource} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Not our code: our warnings are not its concern. (It names its targets
# GTest::gtest and GTest::gtest_main itself.)
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
