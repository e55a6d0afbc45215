#!/usr/bin/env bash
# Measures the CPU of the release build's window under a virtual display (Xvfb), as a whole
# process (every thread, the scheduler's exact run time):
#   - a game that sits still (the board landed, nothing tapped, the music playing): target under
#     0.05% of a core;
#   - a game whose balls keep falling (a click on the board every 0.4 s, xdotool): target under 5%.
# Usage: bench/game/measure-cpu.sh [SECONDS]   (default 20 s for each measurement)
# Needs Xvfb and xdotool (Debian packages xvfb, xdotool); installs them when missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}

scripts/deps
missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v xdotool >/dev/null || missing+=(xdotool)
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=(); [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
cmake --preset release >/dev/null
cmake --build --preset release --target colorballs >/dev/null
binary=build/release/app/colorballs
width=540
height=960

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
cleanup() {
  [[ -n ${clicker:-} ]] && kill "$clicker" 2>/dev/null || true
  [[ -n ${game:-} ]] && kill "$game" 2>/dev/null || true
  [[ -n ${xvfb:-} ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Where the Easy button and the board are, from an offscreen run of the same size: window
# pixels (the canvas is 1080 wide; the dump's rectangles have their origin top-left).
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$binary" --data-dir "$work/layout" \
  --window-size "${width}x${height}" --frames 2 --dump "$work/layout.json" >/dev/null 2>&1
read -r easy_x easy_y board_x board_y board_w board_h < <(python3 - "$work/layout.json" "$width" <<'PY'
import json, sys
dump = json.load(open(sys.argv[1]))
k = int(sys.argv[2]) / dump["canvas"][0]
rects = {o["path"]: o["rect"] for o in dump["objects"] if "rect" in o}
ex, ey, ew, eh = rects["Canvas/Menu/Frame/Modes/Content/Easy"]
bx, by, bw, bh = rects["Canvas/Game/Board"]
print(int((ex + ew / 2) * k), int((ey + eh / 2) * k), int(bx * k), int(by * k), int(bw * k),
      int(bh * k))
PY
)

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display
SDL_AUDIODRIVER=dummy "$binary" --data-dir "$work/data" --seed 7 \
  --window-size "${width}x${height}" 2>"$work/log" &
game=$!
window=$(xdotool search --sync --classname colorballs | head -1)
sleep 2

# CPU time in nanoseconds, all threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }
measure() {
  local before after t0 t1
  before=$(cpu_ns "$game"); t0=$(date +%s%N)
  sleep "$seconds"
  after=$(cpu_ns "$game"); t1=$(date +%s%N)
  awk -v d=$((after - before)) -v ns=$((t1 - t0)) -v what="$1" \
    'BEGIN { printf "%s: %.2f%% of one core over %.0f s\n", what, 100 * d / ns, ns / 1e9 }'
}

# A fresh data directory is a first start: the how-to-play panel opens; the back key closes it.
xdotool key --window "$window" Escape
sleep 1
xdotool mousemove --window "$window" "$easy_x" "$easy_y" click 1
sleep 3  # the fade and the drop of the new board
measure "game sitting still"

( while true; do
    xdotool mousemove --window "$window" $((board_x + RANDOM % board_w)) \
      $((board_y + RANDOM % board_h)) click 1
    sleep 0.4
  done ) &
clicker=$!
measure "balls falling (a click every 0.4 s)"
kill "$clicker"; clicker=

kill -TERM "$game"
wait "$game" && echo "quit on SIGTERM: clean exit"
game=
