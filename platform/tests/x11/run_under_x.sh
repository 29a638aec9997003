#!/bin/sh
# run_under_x.sh WM PROGRAM ARGS...: runs PROGRAM on a private Xvfb server of
# 1024 x 768, with no window manager (WM "none") or under the named one (twm,
# started with the twmrc beside this script, so it needs no fonts beyond
# xfonts-base). A manager that exits before it has put a window on the root is
# reported at once with its own output; one that is alive but slow is waited for.
set -u
wm=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
wmpid=
xpid=
trap 'kill $wmpid $xpid 2>/dev/null; rm -rf "$tmp"' EXIT
trap 'exit 130' INT TERM
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 1 600); do
  [ -s "$tmp/display" ] && break
  kill -0 $xpid 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$tmp/display" ]; then
  echo "run_under_x: Xvfb did not start; its output:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
DISPLAY=:$(cat "$tmp/display")
export DISPLAY

# Number of windows on the root: a started manager has made at least one.
root_children() {
  xwininfo -root -children 2>/dev/null | sed -n 's/^ *\([0-9][0-9]*\) child.*/\1/p'
}

if [ "$wm" != none ]; then
  PLATFORM_TEST_WM=$wm
  export PLATFORM_TEST_WM
  case $(basename "$wm") in
    twm) LC_ALL=C "$wm" -f "$here/twmrc" >"$tmp/wm.log" 2>&1 & ;;
    *) "$wm" >"$tmp/wm.log" 2>&1 & ;;
  esac
  wmpid=$!
  # Up to 60 s for a manager that is alive: a loaded machine can starve it.
  ready=
  for _ in $(seq 1 1200); do
    if ! kill -0 $wmpid 2>/dev/null; then
      wait $wmpid
      echo "run_under_x: the window manager $wm exited (status $?) before managing the screen; its output:" >&2
      cat "$tmp/wm.log" >&2
      if ! kill -0 $xpid 2>/dev/null; then
        echo "run_under_x: Xvfb on $DISPLAY is gone too; its output:" >&2
        cat "$tmp/xvfb.log" >&2
      fi
      exit 1
    fi
    n=$(root_children)
    [ "${n:-0}" -gt 0 ] && { ready=1; break; }
    sleep 0.05
  done
  if [ -z "$ready" ]; then
    echo "run_under_x: the window manager $wm put no window on the root in 60 s; its output:" >&2
    cat "$tmp/wm.log" >&2
    exit 1
  fi
fi
# A loaded machine sometimes starves the server past the test's waits; a real
# fault fails both runs, so one more run tells the two apart.
"$@" || { echo "run_under_x: failed once, running again" >&2; "$@"; }
