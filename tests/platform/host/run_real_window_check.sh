#!/usr/bin/env bash
# Runs a real-window check of the app under a virtual X server of its own
# (xvfb-run -a, so parallel runs don't collide); exit 77 (skipped) when no X
# server can be started or xdotool is missing.
#   run_real_window_check.sh CHECK APP [MORE...]
set -u
check="$1"
shift
export QT_QPA_PLATFORM=xcb
unset ZV_SCREEN

if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
  echo "no xvfb-run or xdotool: skipped"
  exit 77
fi
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
if ! ASAN_OPTIONS=detect_leaks=0 run "$check" "$@" --probe >/dev/null 2>&1; then
  echo "no X server could be started: skipped"
  exit 77
fi
run "$check" "$@"
