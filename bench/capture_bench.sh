#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Realistic capture chains: how many tape files varnetta-cli reads when each
# recording went through a whole physical chain (bench/capture_model.cpp: the
# port's edges, the decks' equalisation, saturation and head losses, azimuth,
# hiss, dropouts, older remains, wow, flutter and motor run-up, hum and buzz,
# the sound card's coupling, filter and 8 or 16 bits), with the sweep alone
# and with deep recovery, and whether a wrong file is ever written.
#
# Usage: bench/capture_bench.sh BUILD_DIR [FIRST_SEED LAST_SEED]
#   BUILD_DIR holds varnetta-cli, make_bins and capture_model:
#     cmake --build BUILD_DIR --target varnetta-cli make_bins capture_model
#   Seeds 1 to 20 are for tuning; 21 to 60 (the default range) are reported
#   and never tuned on. Each seed draws one chain and records a file of 2 KiB
#   and one of 16 KiB through it; every recording is decoded once per mode in
#   a scratch folder with its own settings. A file is read when its .bin is
#   written byte for byte; any other .bin written is a false accept. Prints
#   one line per recording (the chain first) and the totals.
set -euo pipefail

build=$(realpath "${1:?usage: $0 BUILD_DIR [FIRST_SEED LAST_SEED]}")
first=${2:-21}
last=${3:-60}
for tool in src/cli/varnetta-cli bench/make_bins bench/capture_model; do
  if [ ! -x "$build/$tool" ]; then
    echo "capture_bench: missing $build/$tool (cmake --build $build --target varnetta-cli make_bins capture_model)" >&2
    exit 1
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/capture_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Decodes a recording in one mode; prints "read" or "lost", and the count of
# files written that are not the truth.
decode() {  # wav truth.bin mode-option
  local out
  out=$(mktemp -d "$work/out.XXXXXX")
  XDG_CONFIG_HOME=$out/config "$build/src/cli/varnetta-cli" -q "$3" -o "$out" "$1" >/dev/null 2>&1 || true
  local verdict=lost wrong=0 bin
  for bin in "$out"/*.bin; do
    [ -e "$bin" ] || continue
    if cmp -s "$bin" "$2"; then verdict=read; else wrong=$((wrong + 1)); fi
  done
  rm -rf "$out"
  echo "$verdict $wrong"
}

total=0
sweepRead=0
deepRead=0
falseAccepts=0
for seed in $(seq "$first" "$last"); do
  for size in 2048 16384; do
    dir=$work/s$seed-$size
    mkdir -p "$dir"
    "$build/bench/make_bins" "$dir" "$size" --seed $((seed * 7919 + size)) >/dev/null
    truth=$dir/file01.bin
    chain=$("$build/bench/capture_model" "$dir/capture.wav" --seed "$seed" "$truth")
    read -r sweep sweepWrong < <(decode "$dir/capture.wav" "$truth" --no-deep-recovery)
    read -r deep deepWrong < <(decode "$dir/capture.wav" "$truth" --deep-recovery)
    total=$((total + 1))
    [ "$sweep" = read ] && sweepRead=$((sweepRead + 1))
    [ "$deep" = read ] && deepRead=$((deepRead + 1))
    falseAccepts=$((falseAccepts + sweepWrong + deepWrong))
    echo "$size bytes, sweep $sweep, deep recovery $deep, wrong files $((sweepWrong + deepWrong)); $chain"
    rm -rf "$dir"
  done
done
echo "seeds $first-$last: $total recordings; read by the sweep alone $sweepRead, with deep recovery $deepRead;" \
  "false accepts $falseAccepts"
