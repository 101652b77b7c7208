#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows zip holds what its README names, and its varnetta-cli.exe
# needs no library beyond Windows' own (the GCC runtime and winpthreads are
# linked in) and decodes the sample beside it into the .bin beside it.
#   zip_test.sh ZIP OBJDUMP
set -euo pipefail
zip=$(realpath "$1")
objdump=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cmake -E tar xf "$zip"
folder=$(basename "$zip" .zip)
cd "$folder"
for file in varnetta-cli.exe README.txt hello.wav HELLO.bin LICENSE.txt; do
  [ -f "$file" ] || { echo "no $file in the zip" >&2; exit 1; }
done
libraries=$("$objdump" -p varnetta-cli.exe | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
for library in $libraries; do
  case $library in
    kernel32.dll | advapi32.dll | shell32.dll | msvcrt.dll) ;;
    *) echo "varnetta-cli.exe needs $library, which Windows does not have" >&2; exit 1 ;;
  esac
done
mkdir run
cp hello.wav run/
(cd run && wine ../varnetta-cli.exe hello.wav >/dev/null 2>&1)
cmp run/HELLO.bin HELLO.bin
echo "needs only $libraries; decodes the sample"
