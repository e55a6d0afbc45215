#!/usr/bin/env bash
# The first start of the game under load, measured from outside by window-watch: the first
# picture and the longest frame of the first three seconds after it (what a player meets when the
# machine is busy: a frame that waits for the disk or the scheduler shows as a stutter). Builds
# given as GAMES (commands, separated by ':'; default the release build) are measured in turns in
# each round, so they meet the same load.
# The load: BUSY busy loops (default one per core) and WRITERS writers (default 1) that write and
# sync a file over and over on the file system of the data directory, so a sync made inside a
# frame waits behind them.
# Usage: [GAMES=cmd1:cmd2] [BUSY=N] [WRITERS=N] bench/desktop/frames-under-load.sh [ROUNDS]
# (default 8 rounds)
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-8}
busy=${BUSY:-$(nproc)}
writers=${WRITERS:-1}

scripts/deps
command -v Xvfb >/dev/null || {
  sudo=(); [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends xvfb
}
cmake --preset release >/dev/null
cmake --build --preset release --target colorballs window-watch >/dev/null
IFS=: read -r -a games <<<"${GAMES:-build/release/app/colorballs}"
watch=build/release/bench/desktop/window-watch

work=$(mktemp -d)
xvfb=
loads=()
cleanup() {
  for pid in "${loads[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source bench/desktop/xvfb.sh
start_xvfb "$work" -screen 0 720x1024x24 -br -nolisten tcp -extension GLX

for _ in $(seq "$busy"); do
  (while :; do :; done) &
  loads+=($!)
done
for w in $(seq "$writers"); do
  (while :; do dd if=/dev/zero of="$work/load$w" bs=1M count=32 conv=fsync status=none; done) &
  loads+=($!)
done
sleep 1

echo "round game first_picture_ms longest_frame_ms   (load: $busy busy loops, $writers syncing writers; $(uptime | sed 's/.*load/load/'))"
for round in $(seq "$rounds"); do
  for i in "${!games[@]}"; do
    # Alternate who goes first.
    g=$(((i + round) % ${#games[@]}))
    read -r -a game <<<"${games[$g]}"
    rm -rf "$work/data"
    line=$(DISPLAY=$display SDL_AUDIODRIVER=dummy "$watch" --watch 3 --settle 3 --idle 0.1 -- \
      "${game[@]}" --data-dir "$work/data" 2>/dev/null || true)
    read -r _ first longest _ <<<"$line"
    echo "$round $g ${first:--} ${longest:--}" | tee -a "$work/results"
  done
done
echo
awk '
  { n[$2]++; f[$2, n[$2]] = $3; l[$2, n[$2]] = $4 }
  function median(a, g, m,   k, j, t, s) {
    for (k = 1; k <= m; ++k) s[k] = a[g, k]
    for (k = 2; k <= m; ++k) { t = s[k]; for (j = k - 1; j >= 1 && s[j] > t; --j) s[j + 1] = s[j]; s[j + 1] = t }
    return m % 2 ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2
  }
  function maximum(a, g, m,   k, x) { x = a[g, 1]; for (k = 2; k <= m; ++k) if (a[g, k] > x) x = a[g, k]; return x }
  END {
    for (g in n) printf "game %d: first picture median %.1f ms; longest frame median %.1f ms, worst %.1f ms\n", g, median(f, g, n[g]), median(l, g, n[g]), maximum(l, g, n[g])
  }' "$work/results"
