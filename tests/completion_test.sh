#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of varnetta-cli offers the options its --help lists and
# recordings by their extensions.
# Run as: completion_test.sh VARNETTA_CLI COMPLETION_SCRIPT
set -o pipefail
cli=$(realpath "$1")
completion=$(realpath "$2")
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || { echo "bash-completion is not installed"; exit 1; }
# shellcheck disable=SC1090
source "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch side-a.wav SIDE-B.FLAC tape.mp3 notes.txt GAME.bin
mkdir folder

# What the completion offers for the words after the program (the last one
# is the word under the cursor), sorted, on one line.
offers() {
  COMP_WORDS=("$cli" "$@")
  COMP_CWORD=$#
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _varnetta_cli "$cli" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' '
}

failures=0
expect() {
  local expected=$1
  shift
  local got
  got=$(offers "$@")
  if [[ $got != "$expected" ]]; then
    echo "varnetta-cli $*<TAB>: expected '$expected', got '$got'"
    failures=$((failures + 1))
  fi
}

# Options, the second one of a help line too.
expect "--multi-file" --mu
expect "--short-bin --show-settings" --sh
expect "--no-deep-recovery" side-a.wav --no-d
expect "--jitter --jitter-seed" encode --ji
expect "-o" encode -o
expect "--plot" --pl
# The output folder of a decode is a folder.
expect "folder" -o ""
expect "folder" --output-dir ""
# Recordings by extension (in either case) and folders; "encode" first.
expect "SIDE-B.FLAC encode folder side-a.wav tape.mp3" ""
expect "SIDE-B.FLAC folder side-a.wav tape.mp3" --multi-file ""
# .bin files to encode, and the WAV it writes.
expect "GAME.bin folder" encode ""
expect "folder side-a.wav" encode GAME.bin -o ""
# The value of an option is the user's to type.
expect "" --tune-scatter ""
expect "" --set ""
expect "" encode --rate ""

exit $((failures > 0))
