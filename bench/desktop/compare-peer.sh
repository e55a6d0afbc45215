#!/usr/bin/env bash
# The game beside a peer, sgt-samegame (Debian's sgt-puzzles), measured from outside in turns
# under one virtual display, as a player meets them:
#   - exec to the window mapped, and to the first non-uniform picture on the screen,
#   - the longest frame in the first three seconds after the first picture (the longest stretch
#     in which the main thread was never seen asleep),
#   - resident memory 5 s after the start,
#   - CPU of the still window over the next IDLE seconds, all threads and the main thread alone
#     (the game's audio thread mixes its music all the while; the peer plays none).
# Like with like: sgt-samegame plays the game's board, 11 x 15 with 4 colours
# ("11x15c4s2"), not its default 5 x 5 one. Every program runs once unmeasured first, so that
# no one meets the fresh server's slow first connections. All of it twice: without a session
# bus (SDL then forks dbus-launch, where it is installed, before its window maps) and with one,
# as a desktop has.
# Prints each round, then for each case the medians and the ratios game / peer.
# Usage: bench/desktop/compare-peer.sh [ROUNDS] [IDLE_SECONDS]   (default 10 rounds, 20 s)
# Installs xvfb, x11-utils, dbus-daemon and sgt-puzzles when missing, like scripts/deps.
# GAME (a command; default the release build) and PEERS (programs in /usr/games; default
# sgt-samegame) choose what is measured; bench/desktop/compare-peers.sh sets both.
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-10}
idle=${2:-20}

scripts/deps
need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdpyinfo >/dev/null || need+=(x11-utils)
command -v dbus-daemon >/dev/null || need+=(dbus-daemon)
peers=(${PEERS:-sgt-samegame})
for peer in "${peers[@]}"; do
  [[ -x /usr/games/$peer ]] && continue
  case $peer in sgt-*) need+=(sgt-puzzles) ;; *) need+=("$peer") ;; esac
done
if [[ ${#need[@]} -gt 0 ]]; then
  sudo=(); [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends "${need[@]}"
fi
cmake --preset release >/dev/null
cmake --build --preset release --target colorballs window-watch >/dev/null
read -r -a game <<<"${GAME:-build/release/app/colorballs}"
watch=build/release/bench/desktop/window-watch

# The board each peer is given, where it takes one: the game's own.
peer_args() {
  case $1 in
    sgt-samegame) echo 11x15c4s2 ;;
  esac
}

work=$(mktemp -d)
xvfb=
bus_pid=
trap '[[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null; [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null; rm -rf "$work"' EXIT
source bench/desktop/xvfb.sh
# A black root (-br): the first picture is the first non-uniform screen. Without GLX: on Xvfb a
# GTK peer otherwise loads Mesa's software GL and LLVM (some 55 MB resident) that a desktop with
# a GPU driver does not map that way, and neither game draws with GL.
start_xvfb "$work" -screen 0 720x1024x24 -br -nolisten tcp -extension GLX
for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# One session bus for the case that has one, started before anything is measured.
{ read -r bus_address; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 \
  --print-pid=1)

run() {  # BUS(none|session) RESULTS IDLE NAME COMMAND...
  local bus=$1 results=$2 seconds=$3 name=$4; shift 4
  local environment=(env -u DBUS_SESSION_BUS_ADDRESS DISPLAY="$display" SDL_AUDIODRIVER=dummy)
  [[ $bus == session ]] && environment+=(DBUS_SESSION_BUS_ADDRESS="$bus_address")
  "${environment[@]}" "$watch" --idle "$seconds" -- "$@" 2>/dev/null |
    sed "s/^/$name /" | tee -a "$results"
}

measure() {  # BUS
  local bus=$1 results=$work/results-$1 peer
  : >"$results"
  # Unmeasured: the server's and the system's first meeting with each program.
  rm -rf "$work/data"
  run "$bus" /dev/null 1 warm-up "${game[@]}" --data-dir "$work/data" >/dev/null
  for peer in "${peers[@]}"; do
    run "$bus" /dev/null 1 warm-up "/usr/games/$peer" $(peer_args "$peer") >/dev/null
  done
  echo "session bus: $bus"
  echo "program mapped_ms first_picture_ms longest_frame_ms rss_kb idle_cpu_% idle_main_cpu_% pictures_seen"
  for round in $(seq "$rounds"); do
    # Alternate who goes first, so neither always meets a warm or a cold machine.
    rm -rf "$work/data"
    if ((round % 2)); then
      run "$bus" "$results" "$idle" colorballs "${game[@]}" --data-dir "$work/data"
    fi
    for peer in "${peers[@]}"; do
      run "$bus" "$results" "$idle" "$peer" "/usr/games/$peer" $(peer_args "$peer")
    done
    if ((round % 2 == 0)); then
      run "$bus" "$results" "$idle" colorballs "${game[@]}" --data-dir "$work/data"
    fi
  done
}

report() {  # BUS
  awk -v peers="${peers[*]}" -v bus="$1" '
    { for (i = 2; i <= 7; ++i) v[$1, i, ++n[$1, i]] = $i }
    function median(p, i,   k, m, a, t, j) {
      m = n[p, i]
      for (k = 1; k <= m; ++k) a[k] = v[p, i, k]
      for (k = 2; k <= m; ++k) { t = a[k]; for (j = k - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t }
      return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    END {
      split("mapped_ms first_picture_ms longest_frame_ms rss_kb idle_cpu_% idle_main_cpu_%", label, " ")
      np = split(peers, peer, " ")
      for (q = 1; q <= np; ++q) {
        printf "\nsession bus: %s; medians over %d rounds   colorballs %14s   ratio\n", bus,
               n["colorballs", 2], peer[q]
        for (i = 2; i <= 7; ++i) {
          g = median("colorballs", i); s = median(peer[q], i)
          printf "%-22s %12.3f %14.3f   %s\n", label[i - 1], g, s, (s > 0 ? sprintf("%.2fx", g / s) : "-")
        }
      }
    }' "$work/results-$1"
}

for bus in none session; do
  measure "$bus"
done
for bus in none session; do
  report "$bus"
done
