#!/bin/sh
# wine_prefix.sh PREFIX [WINE32]: creates the wine prefix the COM tests run in, once.
# A prefix left half-made by an interrupted run, or made before the 32-bit wine
# (WINE32) was installed, is removed and made again.
set -u
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1
made_for=${2:+with-32-bit}
case $prefix in /*) ;; *) prefix=$(pwd)/$prefix ;; esac  # wine wants it absolute
if [ -f "$prefix/.folio-ready" ] && [ -f "$prefix/system.reg" ] &&
   [ "$(cat "$prefix/.folio-ready")" = "$made_for" ]; then
  exit 0
fi
rm -rf "$prefix"
mkdir -p "$prefix"
"$here/wine_run.sh" "$prefix" wineboot --init
rc=$?
if [ $rc -ne 0 ] || [ ! -f "$prefix/system.reg" ]; then
  echo "wine_prefix: wineboot failed (exit $rc)" >&2
  exit 1
fi
echo "$made_for" >"$prefix/.folio-ready"
echo "wine_prefix: ready at $prefix"
