#!/usr/bin/env bash
# Installs the build into a temporary prefix, makes it read-only and plays both
# games there as an ordinary user with a home folder of its own: the settings and
# saves must land in the user's data folder and nothing may change in the prefix.
# Also checks the desktop entries, their icons and the AppStream data.
#   installed_games.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/installed-games-XXXXXX)
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
chmod 755 "$work"
prefix=$work/prefix
home=$work/home
mkdir -p "$home"

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
[ -x "$prefix/bin/zubroll" ] || fail "no bin/zubroll"
[ -x "$prefix/bin/kreelor" ] || fail "no bin/kreelor"
chmod -R a-w "$prefix"
before=$(cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort)

# Root writes through read-only modes: play as an unprivileged user.
as_player=()
if [ "$(id -u)" -eq 0 ]; then
  player=$(id -u nobody 2>/dev/null || echo 65534)
  group=$(id -g nobody 2>/dev/null || echo 65534)
  chown "$player:$group" "$home"
  as_player=(setpriv --reuid="$player" --regid="$group" --clear-groups --)
fi
# A sanitizer build's leak suppressions, where the player can read them.
if [ -n "${LSAN_OPTIONS:-}" ]; then
  supp=$(sed -n 's/.*suppressions=\([^:]*\).*/\1/p' <<<"$LSAN_OPTIONS")
  if [ -n "$supp" ] && [ -r "$supp" ]; then
    cp "$supp" "$work/lsan.supp"
    chmod 644 "$work/lsan.supp"
    LSAN_OPTIONS=${LSAN_OPTIONS/"$supp"/"$work/lsan.supp"}
  fi
fi
play() {  # play NAME ARGS...: runs in the home folder with the player's environment
  local name=$1
  shift
  (cd "$home" && "${as_player[@]}" env -i PATH=/usr/bin:/bin HOME="$home" SDL_VIDEODRIVER=dummy \
     SDL_AUDIODRIVER=dummy ${XDG:+XDG_DATA_HOME=$XDG} ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} \
     ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} ${LSAN_OPTIONS:+LSAN_OPTIONS=$LSAN_OPTIONS} "$@") >"$work/$name.out" 2>"$work/$name.err" || {
    local rc=$?
    cat "$work/$name.err" >&2
    fail "$name exited with $rc"
  }
}
size() { stat -c %s "$1" 2>/dev/null || echo missing; }
png_size() {  # "W H" from the PNG header, or nothing
  [ "$(head -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || return 0
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'
}

# ---- The egg game: an Easy stage played by the demo player, then a normal exit.
zdata=$home/.local/share/zubroll
echo "10 key F1" >"$home/start-easy.txt"
chmod 644 "$home/start-easy.txt"
play zubroll "$prefix/bin/zubroll" --headless -W --autoplay --input "$home/start-easy.txt" --frames 3000
[ "$(size "$zdata/Zubroll.ini")" = 9748 ] || fail "Zubroll.ini in the user folder: $(size "$zdata/Zubroll.ini")"
[ "$(size "$zdata/Hiscore.dat")" = 7136 ] || fail "Hiscore.dat in the user folder: $(size "$zdata/Hiscore.dat")"
[ "$(size "$zdata/ZRReplay/EASY01.RPY")" = 29448 ] || fail "the stage's replay in the user folder: $(ls -R "$zdata")"
cmp -s "$zdata/ZRStage/EDIT.EGG" "$prefix/share/zubroll/ZRStage/EDIT.EGG" || fail "EDIT.EGG not seeded"
[ ! -e "$zdata/Zrstage.tmp" ] || fail "run recovery left after a normal exit"
[ ! -e "$zdata/ZRSound" ] || fail "a music folder in the user folder"
# A second start reads what the first saved: the options it kept.
cp "$zdata/Zubroll.ini" "$work/first.ini"
play zubroll2 "$prefix/bin/zubroll" --headless --frames 30
cmp -s "$zdata/Zubroll.ini" "$work/first.ini" || fail "the second start did not keep the saved settings"
grep -q . "$work/zubroll.err" && { echo "zubroll said:" >&2; cat "$work/zubroll.err" >&2; fail "messages from the egg game"; }

# ---- The space game: the controller set to the mouse with "OK", a game started,
# then "EXIT GAME" from the menu, which saves the high score. The two files are put
# in the user folder first (the XDG run below sees them seeded), dated 1970, so
# that their replacement by the game's whole-file writes shows as a new date (an
# inode number can come back when the file is saved twice, at "EXIT GAME" and at
# the close).
kdata=$home/.local/share/kreelor
mkdir -p "$kdata"
cp "$prefix/share/kreelor/kreel.cfg" "$prefix/share/kreelor/hiscore.dat" "$kdata/"
chmod -R u+w "$home/.local"
[ ${#as_player[@]} -eq 0 ] || chown -R "$player:$group" "$home/.local"
touch -d @0 "$kdata/hiscore.dat"
cat >"$home/kreelor.txt" <<'EOF'
90 keydown Escape
92 keyup Escape
100 move 320 190
105 down left
107 up left
120 move 320 225
125 down left
127 up left
140 move 240 285
145 down left
147 up left
170 move 320 120
175 down left
177 up left
600 keydown LCtrl
603 keyup LCtrl
700 keydown Escape
702 keyup Escape
720 move 320 338
725 down left
727 up left
EOF
chmod 644 "$home/kreelor.txt"
play kreelor "$prefix/bin/kreelor" --headless --intro none --frames 1200 --input "$home/kreelor.txt" \
  --trace "$home/kreelor-trace.txt"
grep -q "^frame=600 .* lives=3 " "$home/kreelor-trace.txt" || fail "no game started in the space game"
grep -q "^frame=800 " "$home/kreelor-trace.txt" && fail "\"EXIT GAME\" did not end the space game"
[ "$(od -An -tx1 "$kdata/kreel.cfg" | tr -d ' \n')" = "000100000001000001000000" ] ||
  fail "kreel.cfg in the user folder (mouse control saved): $(od -An -tx1 "$kdata/kreel.cfg" 2>&1)"
[ "$(size "$kdata/hiscore.dat")" = 4 ] || fail "hiscore.dat in the user folder: $(size "$kdata/hiscore.dat")"
[ "$(stat -c %Y "$kdata/hiscore.dat")" != 0 ] || fail "hiscore.dat was not saved at \"EXIT GAME\""

# The XDG variable moves the user folder.
XDG=$home/xdg play kreelor-xdg "$prefix/bin/kreelor" --headless --intro none --frames 20
[ -f "$home/xdg/kreelor/kreel.cfg" ] && [ -f "$home/xdg/kreelor/hiscore.dat" ] ||
  fail "XDG_DATA_HOME not used: $(ls -R "$home/xdg" 2>&1)"

# ---- Nothing in the prefix changed.
after=$(cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort)
[ "$before" = "$after" ] || { diff <(echo "$before") <(echo "$after") >&2; fail "the install changed"; }

# ---- Desktop entries name installed programs and icons; AppStream data.
for game in zubroll kreelor; do
  entry=$prefix/share/applications/$game.desktop
  [ -f "$entry" ] || fail "no $entry"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "$entry does not validate"
  fi
  grep -qx "Exec=$prefix/bin/$game" "$entry" || fail "$entry: Exec"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  for s in 16 32 48 64 128 256; do
    f=$prefix/share/icons/hicolor/${s}x${s}/apps/$icon.png
    [ "$(png_size "$f")" = "$s $s" ] || fail "icon $f: $(png_size "$f")"
  done
  for m in "$prefix"/share/metainfo/*"$game"*.metainfo.xml; do
    [ -f "$m" ] || fail "no metainfo for $game"
    if command -v appstreamcli >/dev/null; then
      appstreamcli validate --no-net "$m" >"$work/as.log" 2>&1 || { cat "$work/as.log" >&2; fail "$m"; }
    fi
  done
done
echo "installed games: OK"
