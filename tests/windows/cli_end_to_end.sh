#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# varnetta-cli.exe under Wine, against the Linux build of the same sources:
#   cli_end_to_end.sh CASE LINUX_CLI WINDOWS_CLI SAMPLES_DIR
# Cases:
#   sample      the bundled sample: the same .bin, the same logs but for the
#               recording's path
#   multi-file  a recording of several tape files, cut with --multi-file, the
#               work log stored: likewise
#   cyrillic    a recording in a folder with a Cyrillic name, holding a tape
#               file with a Cyrillic name: both found and written
#   registry    --save-settings keeps the settings in the registry as texts,
#               and the next run reads them back
#   interrupt   Ctrl-C stops the work at a safe point: exit status 130, every
#               .bin written is whole, no temporary file is left
#   help        --help names the formats this build reads
set -euo pipefail
case_name=$1
linux_cli=$(realpath "$2")
windows_cli=$(realpath "$3")
samples=$(realpath "$4")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Settings of the Linux runs stay in the scratch folder.
export XDG_CONFIG_HOME=$work/config

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

windows() { wine "$windows_cli" "$@"; }

# The log as UTF-8, with the recording's path as the run wrote it replaced
# by RECORDING.
log_text() {  # file, path as written
  iconv -f WINDOWS-1251 -t UTF-8 "$1" | sed "s|$(printf '%s' "$2" | sed 's/[\\|.*^$[]/\\&/g')|RECORDING|g"
}

# Decodes copies of the recording in two folders, one per build, and
# compares what they wrote.
decode_both() {  # recording, options...
  local recording=$1
  shift
  mkdir -p "$work/linux" "$work/windows"
  cp "$recording" "$work/linux/"
  cp "$recording" "$work/windows/"
  local name
  name=$(basename "$recording")
  (cd "$work/linux" && "$linux_cli" --defaults "$@" "$name" >stdout.txt 2>stderr.txt) || true
  (cd "$work/windows" && windows --defaults "$@" "$name" >stdout.txt 2>stderr.txt) || true
  local linux_path windows_path
  linux_path=$work/linux/$name
  windows_path=$(winepath -w "$work/windows/$name")
  local compared=0
  for file in "$work/linux"/*; do
    local base
    base=$(basename "$file")
    case $base in
      stdout.txt | stderr.txt | "$name") continue ;;
      *.bin) cmp "$file" "$work/windows/$base" || fail "$base differs" ;;
      *.log)
        [ -f "$work/windows/$base" ] || fail "no $base from Windows"
        diff <(log_text "$file" "$linux_path") <(log_text "$work/windows/$base" "$windows_path") ||
          fail "$base differs"
        ;;
      *) fail "unexpected output $base" ;;
    esac
    compared=$((compared + 1))
  done
  [ "$(ls "$work/linux" | wc -l)" -eq "$(ls "$work/windows" | wc -l)" ] || fail "the builds wrote different files"
  [ "$compared" -ge 2 ] || fail "only $compared outputs to compare"
  echo "$compared outputs the same: $(cd "$work/linux" && ls -- *.bin *.log | tr '\n' ' ')"
}

# Tape files of random contents, as short .bin files: address 01000, the
# length (low byte first), then the data.
make_bin() {  # path, length
  local length=$2
  # shellcheck disable=SC2059 # the format is made of octal escapes
  printf "$(printf '\\%03o' 0 2 $((length & 255)) $((length >> 8)))" >"$1"
  head -c "$length" /dev/urandom >>"$1"
}

case $case_name in
  sample)
    decode_both "$samples/hello.wav"
    cmp "$work/windows/HELLO.bin" "$samples/HELLO.bin"
    ;;
  multi-file)
    mkdir "$work/bins"
    for i in 1 2 3; do make_bin "$work/bins/PART$i.bin" $((200 * i)); done
    "$linux_cli" encode "$work/bins"/PART*.bin --stereo --offset 3 -o "$work/side.wav" >/dev/null
    decode_both "$work/side.wav" --multi-file --store-work-log
    for i in 1 2 3; do cmp "$work/windows/PART$i.bin" "$work/bins/PART$i.bin"; done
    ;;
  cyrillic)
    make_bin "$work/ИГРА.bin" 300
    folder="$work/Кассеты №1"
    mkdir "$folder"
    "$linux_cli" encode "$work/ИГРА.bin" -o "$folder/сторона А.wav" >/dev/null
    windows --defaults "$(winepath -w "$folder")" >"$work/stdout.txt" 2>"$work/stderr.txt" ||
      fail "exit status $?: $(cat "$work/stderr.txt")"
    cmp "$folder/ИГРА.bin" "$work/ИГРА.bin" || fail "ИГРА.bin is not what was encoded"
    grep -q 'сторона А.wav: 1 file saved' "$work/stderr.txt" || fail "the summary: $(cat "$work/stderr.txt")"
    iconv -f WINDOWS-1251 -t UTF-8 "$folder/!list.log" | grep -q "Кассеты №1\\\\сторона А.wav:	ИГРА.bin" ||
      fail "!list.log: $(iconv -f WINDOWS-1251 -t UTF-8 "$folder/!list.log")"
    echo "found and wrote: $(ls "$folder" | tr '\n' ' ')"
    ;;
  registry)
    windows --set TuneScatter=7 --set DeltaImpulse=0,25 --long-bin --save-settings --show-settings \
      >"$work/saved.txt" || fail "the save: $(cat "$work/saved.txt")"
    windows --show-settings >"$work/shown.txt"
    grep -q '^settings store: HKEY_CURRENT_USER\\Software\\Orlenvik\\Varnetta$' "$work/shown.txt" ||
      fail "$(cat "$work/shown.txt")"
    for line in 'TuneScatter=7	(store)' 'DeltaImpulse=0,25	(store)' 'UseLongBinFormat=Yes	(store)'; do
      grep -qF "$line" "$work/shown.txt" || fail "no '$line' in: $(cat "$work/shown.txt")"
    done
    wine reg query 'HKCU\Software\Orlenvik\Varnetta' | tr -d '\r' >"$work/registry.txt"
    for value in 'TuneScatter    REG_SZ    7' 'DeltaImpulse    REG_SZ    0,25' 'UseLongBinFormat    REG_SZ    Yes' \
      'FrontAnalyse    REG_SZ    Yes'; do
      grep -qF "$value" "$work/registry.txt" || fail "no '$value' in: $(cat "$work/registry.txt")"
    done
    # Back to the defaults, for whatever runs in this Wine prefix next.
    windows --defaults --save-settings --show-settings >/dev/null
    echo "saved, read back and found in the registry"
    ;;
  interrupt)
    mkdir "$work/bins" "$work/run"
    for i in $(seq -w 1 40); do make_bin "$work/bins/F$i.bin" 4000; done
    "$linux_cli" encode "$work/bins"/F*.bin -o "$work/run/long.wav" >/dev/null
    (cd "$work/run" && exec wine "$windows_cli" --defaults --multi-file long.wav >stdout.txt 2>stderr.txt) &
    runner=$!
    for _ in $(seq 600); do
      compgen -G "$work/run/F*.bin" >/dev/null && break
      sleep 0.1
    done
    program=$(pgrep -f 'varnetta-cli.exe --defaults --multi-file long.wav' | head -n 1) ||
      fail "the run ended before the first file was written"
    kill -INT "$program"
    # Wine now and then loses a SIGINT on a loaded machine; a user would
    # press Ctrl-C again, and so does the test after two seconds.
    for _ in $(seq 20); do
      kill -0 "$program" 2>/dev/null || break
      sleep 0.1
    done
    if kill -INT "$program" 2>/dev/null; then echo "the first interrupt did not end the run within 2 s: sent another"; fi
    status=0
    wait "$runner" || status=$?
    [ "$status" -eq 130 ] || fail "exit status $status, not 130: $(tail -n 3 "$work/run/stderr.txt")"
    written=0
    for bin in "$work/run"/*.bin; do
      cmp "$bin" "$work/bins/$(basename "$bin")" || fail "$(basename "$bin") is not whole"
      written=$((written + 1))
    done
    [ "$written" -lt 40 ] || fail "all 40 files were written before the interrupt took effect"
    ! compgen -G "$work/run/.varnetta-*" >/dev/null || fail "a temporary file was left: $(ls -a "$work/run")"
    echo "stopped after $written of 40 files, each whole, nothing left behind"
    ;;
  help)
    windows --help >"$work/help.txt"
    grep -q 'WAV and AIFF; this build' "$work/help.txt" || fail "$(head -n 8 "$work/help.txt")"
    ! grep -q libsndfile "$work/help.txt" || fail "--help names libsndfile"
    ! grep -qF '\n' "$work/help.txt" || fail "--help shows a line break as \\n: $(grep -F '\n' "$work/help.txt")"
    echo "--help names WAV and AIFF alone"
    ;;
  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
