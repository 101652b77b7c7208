#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that a use of Varnetta needs, only those that
# are missing. Needs root (or sudo) only when something is missing.
#   scripts/install-deps.sh cli      build varnetta-cli (scripts/demo.sh)
#   scripts/install-deps.sh gui      also build the desktop program
#   scripts/install-deps.sh package  also build the Debian package
#   scripts/install-deps.sh windows  cross-build varnetta-cli.exe and run its tests under Wine
#   scripts/install-deps.sh test     also run every test, the Windows ones included, and check the
#                                    package (scripts/test.sh)
#   scripts/install-deps.sh all      everything (the default)
set -euo pipefail

cli=(g++ cmake ninja-build pkg-config libsndfile1-dev libmpg123-dev libmagic-dev nlohmann-json3-dev)
gui=("${cli[@]}" qt6-base-dev qt6-svg-dev libxcb1-dev)
package=("${gui[@]}" dpkg-dev)
windows=(cmake ninja-build nlohmann-json3-dev googletest g++-mingw-w64-x86-64-posix mingw-w64 wine wine64)
test=("${package[@]}" "${windows[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev libtinyxml2-dev libexpat1-dev
  sox lame sndfile-programs
  clang libclang-rt-14-dev
  fonts-dejavu-core xvfb xauth xdotool
  bash-completion lintian)

packages=()
for group in "${@:-all}"; do
  case $group in
    cli) packages+=("${cli[@]}") ;;
    gui) packages+=("${gui[@]}") ;;
    package) packages+=("${package[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    test | all) packages+=("${test[@]}") ;;
    *)
      echo "usage: $0 [cli|gui|package|windows|test|all]..." >&2
      exit 2
      ;;
  esac
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "error: these Debian packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
