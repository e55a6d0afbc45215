#!/usr/bin/env bash
# Compares the installed game with the puzzle games Debian ships that are closest to it
# (sgt-puzzles' samegame, swell-foop): the time from starting each to its first picture on the
# screen, read from the screen itself, and its resident memory once it has settled. All run in
# the same virtual display (Xvfb, 1280x1024, no window manager), one after another.
# Usage: bench/desktop/compare-peers.sh [RUNS]   (default 5 runs each; medians are printed)
# Targets: the game's first picture and memory at most half of sgt-samegame's.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}

scripts/deps
need=()
for p in xvfb sgt-puzzles swell-foop; do
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true) == "install ok installed" ]] ||
    need+=("$p")
done
if [[ ${#need[@]} -gt 0 ]]; then
  sudo=(); [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${need[@]}"
fi

work=$(mktemp -d)
# The game as it is installed: the package build, installed into a prefix of its own.
cmake --preset package >/dev/null
cmake --build --preset package >/dev/null
cmake --install build/package --prefix "$work/prefix" --strip >/dev/null
game="$work/prefix/bin/colorballs --data-dir $work/data"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -br -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1

echo "deb size: $(stat -c %s build/package/*.deb 2>/dev/null || echo '(run scripts/package)') bytes"
HOME="$work/home" SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1 \
  python3 bench/desktop/first_picture.py "$display" "$runs" \
  "colorballs=$game" "sgt-samegame=/usr/games/sgt-samegame" "swell-foop=/usr/games/swell-foop"
