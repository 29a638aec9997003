#!/bin/sh
# wine_registry_order.sh PREFIX WIN64_DIR WIN32_DIR OUT: registers the x64 and
# the x86 deliverables, unregisters them in another order (one library first,
# so the shared type library changes hands), and compares the registry entries
# with those from before. FOLIO_WINE32 is the 32-bit loader.
set -u
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1 dir64=$2 dir32=$3 out=$4
mkdir -p "$out"
winpath() { printf 'Z:%s' "$1" | sed 's|/|\\|g'; }
files="glyphset.dll panelset.dll okwide.dll ok.dll clockset.dll buttonset.dll folioctl.ocx"
dlls() {
  for f in $2; do printf '%s ' "$(winpath "$1/$f")"; done
}
fail=0
host64() { "$here/wine_run.sh" "$prefix" "$dir64/folio_host.exe" "$@" || fail=1; }
host32() { FOLIO_WINE=$FOLIO_WINE32 "$here/wine_run.sh" "$prefix" "$dir32/folio_host.exe" "$@" || fail=1; }

host64 regdump "$(winpath "$out/before.txt")"
# shellcheck disable=SC2046
host64 register $(dlls "$dir64" "$files")
# shellcheck disable=SC2046
host32 register $(dlls "$dir32" "$files")
# The last registered library holds the shared type library: it goes first.
host64 unregister "$(winpath "$dir64/buttonset.dll")"
host32 unregister "$(winpath "$dir32/glyphset.dll")"
# shellcheck disable=SC2046
host32 unregister $(dlls "$dir32" "panelset.dll okwide.dll ok.dll clockset.dll buttonset.dll folioctl.ocx")
# shellcheck disable=SC2046
host64 unregister $(dlls "$dir64" "folioctl.ocx clockset.dll ok.dll okwide.dll panelset.dll glyphset.dll")
host64 regdump "$(winpath "$out/after.txt")"

if ! cmp -s "$out/before.txt" "$out/after.txt"; then
  echo "FAIL: the registry differs from before registration:"
  diff "$out/before.txt" "$out/after.txt" | head -40
  fail=1
else
  echo "ok: the registry is as it was before registration"
fi
[ "$(wc -c < "$out/before.txt")" -lt 10 ] || { echo "FAIL: entries were left before the test began"; fail=1; }
exit $fail
