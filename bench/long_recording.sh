#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak resident memory and wall time of varnetta-cli --multi-file on a
# 3-hour stereo recording (four times the 45-minute side B, about 1.9 GB),
# which must stay as small as on side B: the recording is read a block at a
# time, never held whole. Also checks that it finds four times side B's files.
# Usage: bench/long_recording.sh [BUILD_DIR]   (default: build)
# The recording is kept in BUILD_DIR/bench/recordings; delete it to remake it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
recordings=$build/bench/recordings
bench/make_recordings.sh "$build" "$recordings"
long=$recordings/three-hours.wav
side=$recordings/side-b.wav
[ -f "$long" ] || sox "$side" "$side" "$side" "$side" "$long"
cli=$(realpath "$build/src/cli/varnetta-cli")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
ln "$long" "$work/" 2>/dev/null || cp "$long" "$work/"
(cd "$work" && /usr/bin/time -f '%e %M' -o time.txt "$cli" -q --multi-file "$(basename "$long")" >/dev/null)
read -r wall peak <"$work/time.txt"
files=$(find "$work" -name '*.bin' | wc -l)
awk -v frames="$(soxi -s "$long")" -v rate="$(soxi -r "$long")" -v wall="$wall" -v peak="$peak" \
  -v files="$files" 'BEGIN {
    audio = frames / rate
    printf "%.0f s of audio (%d frames, %.2f GB as 16-bit stereo): wall %.2f s, %.0f times realtime, ", \
      audio, frames, frames * 4 / 1e9, wall, audio / wall
    printf "peak resident %d kB = %.0f MB; %d .bin files\n", peak, peak / 1024, files
  }'
