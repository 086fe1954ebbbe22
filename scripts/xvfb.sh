# Sourced by the scripts that run the window under their own X server.
# start_xvfb LOG [SCREEN [XVFB OPTION...]]: starts Xvfb on a display it picks itself (-displayfd), waits until
# it takes connections, and sets XVFB_PID and XVFB_DISPLAY (":N"). Returns 1 when it did not
# come up. stop_xvfb ends it.
start_xvfb() {
  local log=$1 screen=${2:-1024x768x24} fifo
  shift $(($# < 2 ? $# : 2))
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/zemtar-xvfb-XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" 3>"$fifo" >"$log" 2>&1 &
  XVFB_PID=$!
  local number=""
  # The server writes its display number once it is ready; a failed start closes the pipe.
  read -r -t 10 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "Xvfb did not come up (see $log)" >&2
    kill "$XVFB_PID" 2>/dev/null || true
    return 1
  fi
  XVFB_DISPLAY=:$number
  if command -v xdpyinfo >/dev/null && ! DISPLAY=$XVFB_DISPLAY xdpyinfo >/dev/null 2>&1; then
    echo "Xvfb on $XVFB_DISPLAY takes no connections (see $log)" >&2
    stop_xvfb
    return 1
  fi
}

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}
