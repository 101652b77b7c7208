#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What deep recovery costs: the CPU time of varnetta-cli with deep recovery
# on against off, the two run in turn (interleaved, so that a
# machine warming up or busy elsewhere weighs on both alike; each first in
# every other pair), on
#   side A and side B (make_recordings.sh), which the sweep reads: deep
#     recovery should add next to nothing. On side A it does nothing at all
#     (the whole recording is one piece and the sweep reads its file), so
#     its difference is the noise of the measurement itself;
#   10 minutes of stereo white noise, 10 minutes of tape signal 15 dB
#     below its noise, and 10 minutes of tape signal 4 dB below its noise
#     (its tones are found, its files cannot be read), which nobody can
#     read: deep recovery searches all of it.
# Prints the medians of user and of user+system time for both modes, and the
# median of the differences between the runs of each pair (on minus off, run
# one after the other), which a machine whose speed drifts sways least.
# With COUNT=instructions it runs each mode once under valgrind's cachegrind
# instead and prints the instructions each executes in user space: counts that
# other work on the machine does not sway (system time is not in them).
# Usage: bench/deep_recovery_cost.sh [BUILD_DIR] [RUNS]   (default: build, 5)
# Needs sox and /usr/bin/time (Debian packages sox, time); COUNT=instructions
# needs valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
cmake --build "$build" --target degrade >/dev/null
recordings=$build/bench/recordings
bench/make_recordings.sh "$build" "$recordings"
cli=$(realpath "$build/src/cli/varnetta-cli")

if [ ! -f "$recordings/white-noise.wav" ]; then
  sox -n -r 44100 -c 2 -b 16 "$recordings/white-noise.wav" synth 600 whitenoise vol 0.5
fi
if [ ! -f "$recordings/hopeless.wav" ]; then
  scratch=$(mktemp -d)
  "$build/bench/make_bins" "$scratch" 16384
  "$cli" encode "$scratch"/file*.bin -o "$scratch/quiet.wav" --stereo --offset 3 --amplitude 0.1
  "$build/bench/add_noise" "$scratch/quiet.wav" "$recordings/hopeless.wav" --seed 5 --amplitude 0.7 --duration 600
  rm -rf "$scratch"
fi

if [ ! -f "$recordings/unreadable.wav" ]; then
  scratch=$(mktemp -d)
  "$build/bench/make_bins" "$scratch" 16384 16384 16384 16384
  "$cli" encode "$scratch"/file*.bin -o "$scratch/clean.wav" --stereo --offset 3 --gap 20
  sox "$scratch/clean.wav" "$scratch/long.wav" pad 0 "$(( 600 - $(soxi -D "$scratch/clean.wav" | cut -d. -f1) ))"
  "$build/bench/degrade" "$scratch/long.wav" "$recordings/unreadable.wav" white -4 --seed 9
  rm -rf "$scratch"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The mode comes from the settings store, so that both modes run the very
# same command line: with the options --deep-recovery and
# --no-deep-recovery, side A, where deep recovery does nothing, ran 1.8 to
# 4.1% slower "on" in four runs of 21 to 41 pairs.
for mode in Yes No; do
  store=$work/config-$mode/Orlenvik/Varnetta.conf
  mkdir -p "$(dirname "$store")"
  printf '[Software\\Orlenvik\\Varnetta]\nDeepRecovery=%s\n' "$mode" >"$store"
  XDG_CONFIG_HOME=$work/config-$mode "$cli" --show-settings | grep -qx "DeepRecovery=$mode.(store)" ||
    { echo "deep_recovery_cost: varnetta-cli does not read DeepRecovery=$mode from $store" >&2; exit 1; }
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_once() {  # times file, recording, deep recovery (Yes/No), options...
  local times=$1 recording=$2 mode=$3
  shift 3
  local dir=$work/run
  rm -rf "$dir"
  mkdir -p "$dir"
  ln "$recording" "$dir/" 2>/dev/null || cp "$recording" "$dir/"
  (cd "$dir" && XDG_CONFIG_HOME=$work/config-$mode /usr/bin/time -f '%U %S' -o "$work/time.txt" \
    "$cli" "$@" "$(basename "$recording")" >/dev/null 2>&1) || true
  cat "$work/time.txt" >>"$times"
}

cost_case() {  # label, recording, options...
  local label=$1 recording=$2
  shift 2
  : >"$work/off.txt"
  : >"$work/on.txt"
  # Which mode of a pair runs first alternates, so that whatever running
  # first or second does to a run weighs on both modes alike.
  for run in $(seq "$runs"); do
    if [ $(( run % 2 )) = 1 ]; then
      run_once "$work/off.txt" "$recording" No "$@"
      run_once "$work/on.txt" "$recording" Yes "$@"
    else
      run_once "$work/on.txt" "$recording" Yes "$@"
      run_once "$work/off.txt" "$recording" No "$@"
    fi
  done
  local offUser onUser offAll onAll pairAll
  offUser=$(awk '{ print $1 }' "$work/off.txt" | median)
  onUser=$(awk '{ print $1 }' "$work/on.txt" | median)
  offAll=$(awk '{ print $1 + $2 }' "$work/off.txt" | median)
  onAll=$(awk '{ print $1 + $2 }' "$work/on.txt" | median)
  pairAll=$(paste -d' ' "$work/off.txt" "$work/on.txt" | awk '{ print ($3 + $4) - ($1 + $2) }' | median)
  awk -v label="$label" -v runs="$runs" -v ou="$offUser" -v nu="$onUser" -v oa="$offAll" -v na="$onAll" \
    -v pa="$pairAll" 'BEGIN {
    printf "%s (median of %d): user %.2f s off, %.2f s on (%+.2f s, %+.1f%%); user+sys %.2f s off, %.2f s on (%+.2f s, %+.1f%%); paired user+sys difference %+.3f s (%+.1f%%)\n",
      label, runs, ou, nu, nu - ou, (ou > 0 ? 100 * (nu - ou) / ou : 0), oa, na, na - oa,
      (oa > 0 ? 100 * (na - oa) / oa : 0), pa, (oa > 0 ? 100 * pa / oa : 0)
  }'
}

instructions_once() {  # recording, deep recovery (Yes/No), options...
  local recording=$1 mode=$2
  shift 2
  local dir=$work/run
  rm -rf "$dir"
  mkdir -p "$dir"
  ln "$recording" "$dir/" 2>/dev/null || cp "$recording" "$dir/"
  (cd "$dir" && XDG_CONFIG_HOME=$work/config-$mode valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file="$work/cachegrind.out" \
    "$cli" "$@" "$(basename "$recording")" >/dev/null 2>&1) || true
  awk '$1 == "summary:" { print $2 }' "$work/cachegrind.out"
}

instructions_case() {  # label, recording, options...
  local label=$1 recording=$2
  shift 2
  local off on
  off=$(instructions_once "$recording" No "$@")
  on=$(instructions_once "$recording" Yes "$@")
  awk -v label="$label" -v off="$off" -v on="$on" 'BEGIN {
    printf "%s: %.4g instructions off, %.4g on (%+.4g, %+.2f%%)\n", label, off, on, on - off, 100 * (on - off) / off
  }'
}

measure=cost_case
if [ "${COUNT:-time}" = instructions ]; then
  command -v valgrind >/dev/null || { echo "COUNT=instructions needs valgrind (Debian package valgrind)" >&2; exit 1; }
  measure=instructions_case
fi
$measure "A, 10 minutes, read by the sweep" "$recordings/side-a.wav"
$measure "B, 45 minutes, multi-file, read by the sweep" "$recordings/side-b.wav" --multi-file
$measure "10 minutes of white noise" "$recordings/white-noise.wav"
$measure "10 minutes of tape signal 15 dB under noise" "$recordings/hopeless.wav"
$measure "10 minutes of tape signal 4 dB under noise" "$recordings/unreadable.wav"
