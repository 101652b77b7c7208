#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that two builds of varnetta-cli give byte-identical outputs on the
# benchmark recordings: the .bin files, !list.log, the recording log,
# !processing.log (--store-work-log) and the work log on standard output.
# Side A runs with the default settings and side B with --multi-file, as in
# whole_process.sh; side A runs again with every analysis variant enabled
# (--levels-on-fronts), so the passes on conditioned channels are covered too,
# the noise without tape files runs without the edge analysis, so that
# every pass fails and the recording log is written; and both sides run with
# every option on (every variant, the long layout, saving in spite of
# checksum and recognition errors), as does the worn recording, on which
# those errors occur.
# The sample formats and containers other than 16-bit WAV, and channels
# aligned with a larger delta, are compared on copies of side A and of the
# worn recording made here with sox; the JSON report and the pictures of
# every file (--json --plot=all) on the worn recording as FLAC. Deep recovery
# is compared on the first 5 minutes of side B under noise made here: so
# loud that the sweep reads nothing and deep recovery reads two files whole,
# louder still, so that it reads one only with close calls (_Unsure), and
# in multi-file mode, where it reads the piece the sweep could not.
# Both builds run on the same path, so the logs may name it. Both run with
# -v, which writes the work log to standard output; BASE_OPTS and NEW_OPTS
# replace that option for a build that predates it (BASE_OPTS= for one), or
# add others to both (BASE_OPTS="-v --no-deep-recovery" NEW_OPTS=... compares
# the sweep alone). Standard error (the summary) is compared too.
# NEW_JSON_FIELDS names fields that the new build adds to the JSON report
# ("variantId stopId"): they are taken out of its report before the
# comparison, and each one's values are counted, so the diff is shown to be
# those fields and nothing else.
# Usage: bench/compare_outputs.sh BASE_CLI NEW_CLI [BUILD_DIR]
#   BUILD_DIR (default: build) provides the tools that make the recordings.
set -euo pipefail
base=$(realpath "$1")
new=$(realpath "$2")
cd "$(dirname "$0")/.."
build=${3:-build}
recordings=$build/bench/recordings
bench/make_recordings.sh "$build" "$recordings"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config

read -r -a base_opts <<<"${BASE_OPTS--v}"
read -r -a new_opts <<<"${NEW_OPTS--v}"

# Decodes one recording with one binary in $work/run and moves what it
# wrote to $work/out-NAME.
decode() {  # name, binary, recording, options...
  local name=$1 binary=$2 recording=$3
  shift 3
  rm -rf "$work/run"
  mkdir -p "$work/run"
  ln "$recording" "$work/run/" 2>/dev/null || cp "$recording" "$work/run/"
  local status=0
  (cd "$work/run" && "$binary" --store-work-log "$@" "$(basename "$recording")" >stdout.txt 2>stderr.txt) || status=$?
  echo "$status" >"$work/run/exit-status.txt"
  rm "$work/run/$(basename "$recording")"
  mv "$work/run" "$work/out-$name"
}

# Takes the fields NEW_JSON_FIELDS names out of a JSON report in place and
# says how many of each it took, with their values.
strip_new_json_fields() {  # file
  [ -n "${NEW_JSON_FIELDS:-}" ] || return 0
  python3 - "$1" $NEW_JSON_FIELDS <<'PYTHON'
import collections, json, sys
path, fields = sys.argv[1], sys.argv[2:]
try:
    with open(path, encoding="utf-8") as f:
        document = json.load(f)
except ValueError:
    sys.exit(0)  # not a JSON report
taken = collections.defaultdict(collections.Counter)
def strip(node):
    if isinstance(node, dict):
        for field in fields:
            if field in node:
                taken[field][json.dumps(node.pop(field), ensure_ascii=False)] += 1
        for value in node.values():
            strip(value)
    elif isinstance(node, list):
        for value in node:
            strip(value)
strip(document)
with open(path, "w", encoding="utf-8") as f:
    f.write(json.dumps(document, indent=2, ensure_ascii=False) + "\n")
for field in fields:
    values = ", ".join(f"{value} x{count}" for value, count in sorted(taken[field].items()))
    print(f"  added {field}: {sum(taken[field].values())} ({values})")
PYTHON
}

# The same layout for a report the new build did not touch, so that only
# the taken fields can differ.
normalise_json() {  # file
  [ -n "${NEW_JSON_FIELDS:-}" ] || return 0
  NEW_JSON_FIELDS= python3 - "$1" <<'PYTHON'
import json, sys
path = sys.argv[1]
try:
    with open(path, encoding="utf-8") as f:
        document = json.load(f)
except ValueError:
    sys.exit(0)
with open(path, "w", encoding="utf-8") as f:
    f.write(json.dumps(document, indent=2, ensure_ascii=False) + "\n")
PYTHON
}

failed=0
compare_case() {  # label, recording, options...
  local label=$1 recording=$2
  shift 2
  decode base "$base" "$recording" ${base_opts[@]+"${base_opts[@]}"} "$@"
  decode new "$new" "$recording" ${new_opts[@]+"${new_opts[@]}"} "$@"
  normalise_json "$work/out-base/stdout.txt"
  strip_new_json_fields "$work/out-new/stdout.txt"
  local files
  files=$(cd "$work/out-base" && ls -A)
  if [ "$files" != "$(cd "$work/out-new" && ls -A)" ]; then
    echo "$label: DIFFERENT sets of files"
    diff <(echo "$files") <(cd "$work/out-new" && ls -A) || true
    failed=1
  elif diff -r -q "$work/out-base" "$work/out-new"; then
    echo "$label: identical ($(echo "$files" | tr '\n' ' '))"
  else
    echo "$label: DIFFERENT"
    failed=1
  fi
  rm -rf "$work/out-base" "$work/out-new"
}

compare_case "A, default settings" "$recordings/side-a.wav"
compare_case "A, every variant" "$recordings/side-a.wav" --levels-on-fronts
compare_case "B, multi-file" "$recordings/side-b.wav" --multi-file
compare_case "noise, levels only" "$recordings/noise.wav" --no-fronts
every_option=(--levels-on-fronts --long-bin --ignore-crc --ignore-errors)
compare_case "A, every option" "$recordings/side-a.wav" "${every_option[@]}"
compare_case "B, multi-file, every option" "$recordings/side-b.wav" --multi-file "${every_option[@]}"
compare_case "worn, multi-file, every option" "$recordings/worn.wav" --multi-file "${every_option[@]}"

# Copies of the recordings in other forms, made once.
derive() {  # name, source, sox effects and options...
  local name=$1 source=$2
  shift 2
  [ -f "$recordings/$name" ] || sox "$source" "$@"
}
derive side-a-24bit.wav "$recordings/side-a.wav" -b 24 "$recordings/side-a-24bit.wav"
derive side-a-float.wav "$recordings/side-a.wav" -e floating-point -b 32 "$recordings/side-a-float.wav"
# The right channel 40 samples (3.3 periods) later than the left.
derive worn-delayed.wav "$recordings/worn.wav" "$recordings/worn-delayed.wav" delay 0 40s
derive worn.flac "$recordings/worn.wav" "$recordings/worn.flac"
compare_case "A, 24-bit" "$recordings/side-a-24bit.wav"
compare_case "A, 32-bit float, every variant" "$recordings/side-a-float.wav" --levels-on-fronts
compare_case "worn, channels 40 samples apart, multi-file" "$recordings/worn-delayed.wav" --multi-file
compare_case "worn as FLAC, JSON report and every picture" "$recordings/worn.flac" --multi-file --json --plot=all

# Side B's first files under louder noise, for deep recovery.
noisy() {  # name, noise peak
  local name=$1 peak=$2
  [ -f "$recordings/$name" ] && return
  [ -f "$recordings/side-b-5min.wav" ] || sox "$recordings/side-b.wav" "$recordings/side-b-5min.wav" trim 0 300
  "$build/bench/add_noise" "$recordings/side-b-5min.wav" "$recordings/$name" --seed 5 --amplitude "$peak"
}
noisy deep-whole.wav 0.6
noisy deep-unsure.wav 0.8
noisy deep-pieces.wav 0.12
compare_case "deep recovery, every option, JSON report and every picture" "$recordings/deep-whole.wav" \
  "${every_option[@]}" --json --plot=all
compare_case "deep recovery, close calls, --ignore-crc" "$recordings/deep-unsure.wav" --ignore-crc --json
compare_case "deep recovery, multi-file, JSON report and every picture" "$recordings/deep-pieces.wav" --multi-file \
  --json --plot=all
exit "$failed"
