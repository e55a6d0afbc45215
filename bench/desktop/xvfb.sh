# Sourced by the measurement scripts: start_xvfb DIR XVFB_ARGS... starts a virtual display and
# sets `display` (":N") and `xvfb` (its process id). Xvfb picks a free display number itself
# (-displayfd) and reports it once it accepts clients, so a display another program uses is
# never taken; its log goes to DIR/xvfb.log.
start_xvfb() {
  local dir=$1; shift
  local number="$dir/xvfb.display"
  : >"$number"
  Xvfb -displayfd 3 "$@" 3>"$number" >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [[ -s $number ]] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  if [[ ! -s $number ]]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    return 1
  fi
  display=:$(tr -d '[:space:]' <"$number")
}
