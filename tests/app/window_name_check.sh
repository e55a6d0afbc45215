#!/usr/bin/env bash
# window_name_check.sh GAME WORK_DIR: opens the game's window on a virtual X display of its own
# (Xvfb, no window manager) and reads its name with xprop: the legacy WM_NAME must hold "컬러볼"
# as text xprop can decode (COMPOUND_TEXT), not the raw UTF-8 bytes typed STRING, and
# _NET_WM_NAME the same in UTF-8. Skips (exit 77) where Xvfb, xprop or xwininfo is missing.
set -euo pipefail
game=$1
for tool in Xvfb xprop xwininfo; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipped"; exit 77; }
done
# A folder of its own beside WORK_DIR: two test runs of one build tree at once share nothing.
mkdir -p "$(dirname "$2")"
work=$(mktemp -d "$2.XXXXXX")
xvfb=
game_pid=
stop() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT

# -displayfd: the server picks a free display and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(cat "$work/display")

# In Korean, whose name the checks below read, whatever the system's language.
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config LANGUAGE=ko \
  "$game" --data-dir "$work/data" 2>"$work/game.log" &
game_pid=$!
# The names count from the moment the window is mapped, when a window manager reads them; the
# window exists (with its class) a little before that.
window=
for _ in $(seq 150); do
  kill -0 "$game_pid" 2>/dev/null || { echo "the game ended early"; cat "$work/game.log"; exit 1; }
  window=$(xwininfo -root -tree | awk '/"org.colorballs.Colorballs" "org.colorballs.Colorballs"/ {print $1; exit}')
  [[ -n $window ]] && xwininfo -id "$window" | grep -q 'Map State: IsViewable' && break
  window=
  sleep 0.1
done
[[ -n $window ]] || { echo "no game window was mapped"; cat "$work/game.log"; exit 1; }

names=$(LANG=C.UTF-8 LC_ALL=C.UTF-8 xprop -id "$window" WM_NAME _NET_WM_NAME)
echo "$names"
faults=0
grep -qxF 'WM_NAME(COMPOUND_TEXT) = "컬러볼"' <<<"$names" || { echo "FAULT: WM_NAME is wrong"; faults=1; }
grep -qxF '_NET_WM_NAME(UTF8_STRING) = "컬러볼"' <<<"$names" || { echo "FAULT: _NET_WM_NAME is wrong"; faults=1; }
exit $faults
