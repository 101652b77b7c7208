#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Linux and the Windows build compute the same doubles.
#   compare_numbers.sh LINUX_SAME_NUMBERS WINDOWS_SAME_NUMBERS_EXE
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$1" "$work/linux.txt"
wine "$2" "$(winepath -w "$work/windows.txt")"
if ! cmp "$work/linux.txt" "$work/windows.txt"; then
  diff "$work/linux.txt" "$work/windows.txt" | head -n 20 >&2
  exit 1
fi
echo "$(wc -l <"$work/linux.txt") numbers, bit for bit the same"
