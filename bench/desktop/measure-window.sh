#!/usr/bin/env bash
# Measures the window of the release build under a virtual display (Xvfb):
#   - time from starting the program to its first frame on screen,
#   - CPU of a still window (the title screen) over a quiet period,
#   - resident memory (current and peak).
# Usage: bench/desktop/measure-window.sh [SECONDS]   (default 20 s of idle measurement)
# Needs Xvfb (Debian package xvfb); installs it when missing, like scripts/deps.
set -euo pipefail
cd "$(dirname "$0")/../.."
idle_seconds=${1:-20}

scripts/deps
if ! command -v Xvfb >/dev/null; then
  sudo=(); [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get install -y -q --no-install-recommends xvfb
fi
cmake --preset release >/dev/null
cmake --build --preset release --target colorballs >/dev/null
binary=build/release/app/colorballs

work=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n ${game:-} ]] && kill "$game" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source bench/desktop/xvfb.sh
start_xvfb "$work" -screen 0 1280x1024x24 -nolisten tcp

# CPU time in nanoseconds, all threads (the scheduler's exact run time, not sampled ticks).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }

# Each log line gets a timestamp as it arrives, so the first frame is timed from outside.
start=$(date +%s%N)
DISPLAY=$display SDL_AUDIODRIVER=dummy "$binary" --verbose --data-dir "$work/data" \
  2> >(while IFS= read -r line; do echo "$(date +%s%N) $line"; done >"$work/log") &
game=$!
for _ in $(seq 100); do
  grep -q "first frame on screen" "$work/log" 2>/dev/null && break
  sleep 0.05
done
shown=$(grep "first frame on screen" "$work/log" | head -1 | cut -d' ' -f1)
[[ -n $shown ]] || { echo "no first frame"; cat "$work/log"; exit 1; }
echo "first frame on screen: $(((shown - start) / 1000000)) ms after start"

sleep 2  # let start-up work settle
before=$(cpu_ns "$game")
t0=$(date +%s%N)
sleep "$idle_seconds"
after=$(cpu_ns "$game")
t1=$(date +%s%N)
awk -v d=$((after - before)) -v ns=$((t1 - t0)) \
  'BEGIN { printf "still window CPU: %.2f%% of one core over %.0f s\n", 100 * d / ns, ns / 1e9 }'
grep -E 'VmRSS|VmHWM' "/proc/$game/status" | awk '{printf "%s %.1f MB\n", $1, $2 / 1024}'

kill -TERM "$game"
wait "$game" && echo "quit on SIGTERM: clean exit"
game=
