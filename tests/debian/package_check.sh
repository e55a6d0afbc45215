#!/usr/bin/env bash
# package_check.sh SOURCE_DIR OUT_DIR: builds the Debian package into OUT_DIR with
# scripts/package (which fails on any lintian tag, pedantic and informational ones included),
# checks what a packager checks by hand, and runs the packaged game from the unpacked .deb.
# Skips (exit 77) where debhelper or lintian is not installed.
set -euo pipefail
source_dir=$1
out=$2
for tool in dpkg-buildpackage dh lintian; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipped"; exit 77; }
done
"$source_dir/scripts/package" --out "$out"
deb=$(ls "$out"/colorballs_*.deb)
ls "$out"/colorballs-dbgsym_*.deb >/dev/null

faults=0
fault() { echo "FAULT: $*"; faults=1; }
field() { dpkg-deb -f "$deb" "$1"; }
# The names of Depends, without their versions.
depends=$(field Depends | tr ',' '\n' | sed 's/(.*//; s/ //g')
for needed in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 fonts-nanum; do
  grep -qx "$needed" <<<"$depends" || fault "Depends lacks $needed: $(field Depends)"
done
[[ $(field Recommends) == *xdg-utils* ]] || fault "Recommends lacks xdg-utils"
[[ $(field Section) == games ]] || fault "Section is not games"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
game=$work/root/usr/games/colorballs
[[ -x $game ]] || fault "no /usr/games/colorballs"
[[ ! -e $work/root/usr/bin ]] || fault "the package has a /usr/bin"
# (Read whole before grep: grep -q stopping early would fail the pipe under pipefail.)
dynamic=$(readelf -d "$game")
[[ $dynamic == *BIND_NOW* ]] || fault "not linked with -z now"
[[ $(readelf -h "$game") == *"DYN (Position-Independent"* ]] || fault "not a position-independent executable"
[[ $(nm -D "$game") == *_chk@* ]] || fault "no fortified functions"
for page in usr/share/man/man6/colorballs.6.gz usr/share/man/ko/man6/colorballs.6.gz; do
  [[ -s $work/root/$page ]] || fault "no $page"
done
[[ ! -e $work/root/usr/share/doc/colorballs/LICENSE ]] || fault "the licence is there twice"
desktop=$work/root/usr/share/applications/org.colorballs.Colorballs.desktop
[[ $(grep '^Exec=' "$desktop") == Exec=/usr/games/colorballs ]] || fault "the launcher does not start /usr/games/colorballs"

# debian/changelog and CMake's project version name the same release (a Debian revision aside).
version=$("$game" --version | head -n 1)
upstream=$(field Version)
upstream=${upstream%-*}
[[ $version == "colorballs $upstream" ]] || fault "the package is $(field Version), the game says $version"

XDG_CACHE_HOME=$work/cache "$game" --data-dir "$work/data" --frames 30 --screenshot "$work/shot.png"
[[ -s $work/shot.png ]] || fault "the packaged game wrote no screenshot"
[[ $faults == 0 ]] || exit 1
echo "$(basename "$deb"): lintian-clean, hardened, runs"
