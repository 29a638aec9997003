#!/bin/sh
# dead_manager.sh RUN_UNDER_X: a window manager that exits at start must fail the
# run at once, with the manager's own message, and the program must not run.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/wm" <<'WM'
#!/bin/sh
echo "wm: unable to open fontset" >&2
exit 1
WM
chmod +x "$tmp/wm"
start=$(date +%s)
if sh "$1" "$tmp/wm" touch "$tmp/ran" 2>"$tmp/err"; then
  echo "dead_manager: the run passed" >&2; exit 1
fi
cat "$tmp/err"
[ ! -e "$tmp/ran" ] || { echo "dead_manager: the program ran" >&2; exit 1; }
grep -q "wm: unable to open fontset" "$tmp/err" || { echo "dead_manager: the manager's message is missing" >&2; exit 1; }
[ $(( $(date +%s) - start )) -le 8 ] || { echo "dead_manager: took longer than 8 s" >&2; exit 1; }
