#!/usr/bin/env bash
# The packaged game (the .deb from scripts/package, unpacked into a folder of its own) beside
# the puzzle games Debian ships that are closest to it, sgt-puzzles'
# samegame and swell-foop, measured from outside by compare-peer.sh. Prints the .deb's size too.
# Usage: bench/desktop/compare-peers.sh [ROUNDS] [IDLE_SECONDS]
# Targets: the game's first picture and resident memory at most half of sgt-samegame's; the .deb
# under 2 MB.
set -euo pipefail
cd "$(dirname "$0")/../.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scripts/package --no-lintian >/dev/null
deb=$(ls build/package/colorballs_*.deb)
dpkg-deb -x "$deb" "$work/root"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
GAME="$work/root/usr/games/colorballs" PEERS="sgt-samegame swell-foop" \
  bench/desktop/compare-peer.sh "$@"
