#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop program's window destroyed by another X client (as a window
# manager's "kill" does) ends the program as its close button does: the
# settings are saved and it exits normally, never living on without a window.
# Usage: window_destroyed_test.sh VARNETTA
set -euo pipefail
varnetta=$1
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (scripts/install-deps.sh test installs it)"
    exit 0
  fi
done
scratch=$(mktemp -d)
server=
program=
cleanup() {
  [ -z "$program" ] || kill -9 "$program" 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display of its own, whichever number is free.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
server=$!
read -r -t 10 -u "$displayfd" number
export DISPLAY=:$number

# A sanitizer build reports what the X11 platform's libraries leak; theirs only
# is set aside.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/x11_libraries.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
XDG_CONFIG_HOME=$scratch/config QT_QPA_PLATFORM=xcb "$varnetta" >"$scratch/out.log" 2>&1 &
program=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --classname varnetta | head -n 1)
xdotool windowclose "$window"
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
  echo "FAIL: the program lives on after its window was destroyed" >&2
  exit 1
fi
status=0
wait "$program" || status=$?
program=
if [ "$status" -ne 0 ]; then
  echo "FAIL: exit status $status" >&2
  cat "$scratch/out.log" >&2
  exit 1
fi
if [ ! -f "$scratch/config/Orlenvik/Varnetta.conf" ]; then
  echo "FAIL: the settings were not saved" >&2
  exit 1
fi
echo "ok: the window destroyed from outside ended the program, settings saved"
