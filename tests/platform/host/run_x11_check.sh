#!/usr/bin/env bash
# Runs the X11 check under a virtual X server when there is one to start,
# else on the current display; exit 77 (skipped) when neither works.
set -u
check="$1"
export QT_QPA_PLATFORM=xcb
unset ZV_SCREEN

run() {
  if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1024x768x24" "$@"
  elif [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    return 125
  fi
}

if ! ASAN_OPTIONS=detect_leaks=0 run "$check" --probe >/dev/null 2>&1; then
  echo "no X server could be started: skipped"
  exit 77
fi
run "$check"
