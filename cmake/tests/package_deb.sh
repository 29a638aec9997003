#!/usr/bin/env bash
# Builds the .deb with CPack into a temporary folder and checks what it holds: both
# programs in usr/bin, their data, desktop entries, icons and AppStream data, the
# runtime libraries declared, and nothing of the Windows components.
#   package_deb.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing: skipped"; exit 0; }

work=$(mktemp -d /tmp/package-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$build" && "$cpack" -G DEB -B "$work" --config "$build/CPackConfig.cmake") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/*.deb)
[ -n "$deb" ] || fail "no .deb"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' >"$work/files"
for f in usr/bin/zubroll usr/bin/kreelor \
         usr/share/zubroll/ZRData/PalDIB.bmp usr/share/zubroll/ZRSound/ZRBGM1.WAV \
         usr/share/zubroll/ZRStage/EASY.EGS usr/share/zubroll/ZRStage/EDIT.EGG \
         usr/share/zubroll/ZRReplay/EASY01.RPY \
         usr/share/kreelor/kreel.tlb usr/share/kreelor/kreel.slb usr/share/kreelor/kreel1.chr \
         usr/share/kreelor/ship.3do usr/share/kreelor/kreel.cfg usr/share/kreelor/hiscore.dat \
         usr/share/applications/zubroll.desktop usr/share/applications/kreelor.desktop \
         usr/share/icons/hicolor/48x48/apps/zubroll.png usr/share/icons/hicolor/256x256/apps/kreelor.png \
         usr/share/metainfo/org.zubroll.zubroll.metainfo.xml usr/share/metainfo/org.kreelor.kreelor.metainfo.xml; do
  grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
if grep -Ei '\.(dll|ocx|exe)$' "$work/files" >&2; then fail "Windows files in the package"; fi
# Nothing a player writes is shipped beside the data.
grep -Eq 'Zubroll\.ini$|Hiscore\.dat$|Zrstage\.tmp$' "$work/files" && fail "a player's file in the package"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libpng libfreetype fonts-dejavu-core; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
echo "package: OK ($(basename "$deb"), $(wc -l <"$work/files") entries)"
