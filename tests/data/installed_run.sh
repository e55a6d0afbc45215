#!/bin/sh
# installed_run.sh BUILD_DIR WORK_DIR: installs the build into a fresh prefix, checks that every
# desktop file landed where a desktop looks for it, and runs the installed game from there.
# Each run works in a folder of its own beside WORK_DIR, so that two test runs of one build
# tree at once do not share a store (left behind when the run fails, to look at).
set -eu
build=$1
mkdir -p "$(dirname "$2")"
work=$(mktemp -d "$2.XXXXXX")
cmake --install "$build" --prefix "$work/prefix" >/dev/null
id=org.colorballs.Colorballs
for f in bin/colorballs \
         share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/16x16/apps/$id.png \
         share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/256x256/apps/$id.png \
         share/icons/hicolor/512x512/apps/$id.png \
         share/man/man6/colorballs.6.gz \
         share/man/ko/man6/colorballs.6.gz \
         share/doc/colorballs/copyright; do
    [ -s "$work/prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
"$work/prefix/bin/colorballs" --version | grep -q '^Licence: MIT'
XDG_CACHE_HOME="$work/cache" "$work/prefix/bin/colorballs" --data-dir "$work/data" --frames 30 --screenshot "$work/shot.png"
[ -s "$work/shot.png" ] || { echo "the installed game wrote no screenshot"; exit 1; }
rm -rf "$work"
echo "installed and ran from $work/prefix"
