#!/usr/bin/env bash
# The random player's long run: a million events on the real game scene, built with
# AddressSanitizer and UndefinedBehaviorSanitizer, checked after every burst of events (see
# tests/scene/random_play.hpp). Two players run side by side, half the events each: one that
# mostly plays long games, one that mostly wanders between the screens.
# Usage: bench/game/random-play.sh [EVENTS] [SEED]   (default 1000000 events, seed 1)
set -euo pipefail
cd "$(dirname "$0")/../.."
events=${1:-1000000}
seed=${2:-1}

scripts/deps
cmake --preset debug >/dev/null
cmake --build --preset debug --target random_play_soak >/dev/null
soak=build/debug/bench/game/random_play_soak
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

half=$((events / 2))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$soak" --events "$half" --seed "$seed" --play-share 80 >"$work/long" 2>"$work/long.err" &
long=$!
"$soak" --events "$((events - half))" --seed "$((seed + 1))" --play-share 20 \
  >"$work/wander" 2>"$work/wander.err" &
wander=$!
status=0
wait "$long" || status=1
wait "$wander" || status=1
cat "$work/long" "$work/wander"
exit "$status"
