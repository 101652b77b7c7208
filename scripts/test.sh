#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Varnetta and runs every test: the plain build, then the Windows
# build of varnetta-cli (cross-built with MinGW-w64) with its tests under
# Wine, then the Debian package and the check of it, then the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then under
# ThreadSanitizer (without the desktop front end), then a bounded fuzzing run
# of each input path. Installs what is missing first (Debian 12).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

jobs=$(nproc)

build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

# Every part is built, whatever an earlier scripts/demo.sh left in the cache.
echo "== plain build"
build_and_test build -DVARNETTA_BUILD_GUI=ON -DVARNETTA_BUILD_TESTS=ON -DVARNETTA_BUILD_BENCH=ON

# Its tests compare varnetta-cli.exe with the plain build's varnetta-cli.
echo "== Windows: varnetta-cli.exe cross-built with MinGW-w64, tested under Wine"
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then
  echo "SKIPPED the Windows stage: the MinGW-w64 cross compiler or Wine is missing" \
    "(scripts/install-deps.sh windows installs them on Debian 12)"
else
  build_and_test build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64-x86_64.cmake -DVARNETTA_LINUX_BUILD="$PWD/build"
fi

echo "== Debian package"
cmake --build build --target package
packaging/check_package.sh "$(ls -t build/varnetta_*.deb | head -n 1)"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
build_and_test build-asan -DVARNETTA_SANITIZE=address,undefined

# The worker and the front ends share the queue, the flags, the stage and the
# settings; any race the suite provokes fails it (the command-line tests run
# the ThreadSanitizer build of the program, which then exits with an error).
echo "== ThreadSanitizer"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
build_and_test build-tsan -DVARNETTA_SANITIZE=thread -DVARNETTA_BUILD_GUI=OFF -DVARNETTA_BUILD_BENCH=OFF

# Each input path has a fuzz target of its own; they share the fuzzing time.
fuzzers=(wav_aiff audio_library settings_text tape_parsers deep_recovery output_names)
fuzz_seconds=${VARNETTA_FUZZ_SECONDS:-60}
seconds_each=$((fuzz_seconds / ${#fuzzers[@]} > 0 ? fuzz_seconds / ${#fuzzers[@]} : 1))
echo "== fuzzing ${#fuzzers[@]} input paths for ${seconds_each} s each"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVARNETTA_FUZZ=ON -DVARNETTA_BUILD_TESTS=OFF -DVARNETTA_BUILD_BENCH=OFF -DVARNETTA_BUILD_GUI=OFF
cmake --build build-fuzz -j "$jobs" --target "${fuzzers[@]/%/_fuzzer}"
for fuzzer in "${fuzzers[@]}"; do
  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  rm -rf "build-fuzz/corpus/$fuzzer" "build-fuzz/artifacts/$fuzzer"
  mkdir -p "build-fuzz/corpus/$fuzzer" "build-fuzz/artifacts/$fuzzer"
  log=build-fuzz/$fuzzer.log
  # libsndfile's decoders tell of malformed streams on standard output and
  # error; libFuzzer's and the sanitizers' reports still reach the log.
  quiet=()
  if [ "$fuzzer" = audio_library ]; then quiet=(-close_fd_mask=3); fi
  if ! LSAN_OPTIONS=suppressions="$PWD/fuzz/lsan.supp" "build-fuzz/fuzz/${fuzzer}_fuzzer" -max_total_time="$seconds_each" \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$fuzzer/" "${quiet[@]}" \
      "build-fuzz/corpus/$fuzzer" "fuzz/corpus/$fuzzer" >"$log" 2>&1; then
    echo "fuzzing $fuzzer found a fault; the end of $log:" >&2
    tail -n 60 "$log" >&2
    exit 1
  fi
  echo "$fuzzer: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') inputs," \
    "peak RSS $(grep -E '^stat::peak_rss_mb' "$log" | awk '{print $2}') MB"
done
