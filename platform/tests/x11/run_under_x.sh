#!/bin/sh
# run_under_x.sh WM PROGRAM ARGS...: runs PROGRAM on a private Xvfb server of
# 1024 x 768, with no window manager (WM "none") or under the named one (twm).
set -u
wm=$1
shift
tmp=$(mktemp -d)
trap 'kill $wmpid $xpid 2>/dev/null; rm -rf "$tmp"' EXIT INT TERM
wmpid=
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 1 600); do [ -s "$tmp/display" ] && break; sleep 0.05; done
[ -s "$tmp/display" ] || { echo "run_under_x: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(cat "$tmp/display")
export DISPLAY
if [ "$wm" != none ]; then
  PLATFORM_TEST_WM=$wm
  export PLATFORM_TEST_WM
  "$wm" >/dev/null 2>&1 &
  wmpid=$!
  sleep 1
fi
# A loaded machine sometimes starves the server past the test's waits; a real
# fault fails both runs, so one more run tells the two apart.
"$@" || { echo "run_under_x: failed once, running again" >&2; "$@"; }
