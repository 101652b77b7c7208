# SPDX-License-Identifier: GPL-3.0-or-later
# Header-only libraries of the build machine, for a cross build. Their folder
# (/usr/include) also holds the build machine's C library, which must not be
# seen, so each library's headers are offered through a folder of their own.
#
# varnetta_host_headers(<target> <header> <folder>) makes the interface
# target <target> from the folder <folder> that holds <header>.
function(varnetta_host_headers target header folder)
  find_path(found ${header} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT found)
    message(FATAL_ERROR "${header} was not found in /usr/include: install its Debian package "
                        "(scripts/install-deps.sh windows does).")
  endif()
  set(root ${PROJECT_BINARY_DIR}/host-headers/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${found}/${folder} ${root}/${folder} SYMBOLIC)
  string(REPLACE "::" "_" name ${target})
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE ${root})
  add_library(${target} ALIAS ${name})
  unset(found CACHE)
endfunction()

varnetta_host_headers(nlohmann_json::nlohmann_json nlohmann/json.hpp nlohmann)
