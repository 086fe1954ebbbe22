#!/usr/bin/env bash
# What the window costs beyond the machine itself: the window runs under its own X server for
# SECONDS at its 50 ticks a second, first on the still firmware banner, then on the demo tape
# (a moving sprite, loaded through File > Open as a user would); in the same run
# zemtar-headless runs the same number of frames. Prints each one's share of a core (user and
# system time over the wall time of the window's run) and the window's extra.
# Goals: still banner at most 0.5% of a core more than headless, demo at most 1.5% more.
# With BUSY=1 the demo is opened from a folder of the run's own that changes ten times a second
# while the dialog is closed, as a downloads folder does: a closed dialog should not notice.
# Usage: scripts/window_cpu.sh [SECONDS]   (env: BUILD=build/release, ZOOM=1..4, SHOTS=folder,
# BUSY=1)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build/release}
seconds=${1:-20}
zoom=${ZOOM:-1}
case $build in
  /*) bin=$build/bin ;;
  *) bin=$root/$build/bin ;;
esac
# shellcheck source=scripts/xvfb.sh
source "$root/scripts/xvfb.sh"

for tool in Xvfb xdotool /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "window_cpu: $tool is not installed (scripts/setup.sh --measure)" >&2; exit 1; }
done
if [ ! -x "$bin/zemtar" ] || [ ! -x "$bin/zemtar-headless" ] || [ ! -f "$bin/demo.lvt" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j4 --target zemtar zemtar-headless bios demo_tapes
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/zemtar-cpu-XXXXXX")
shots=${SHOTS:-$out}
mkdir -p "$shots"
frames=$((seconds * 50))
ticks=$(getconf CLK_TCK)
# The window's settings live in the run's own folder, with the zoom asked for.
export XDG_CONFIG_HOME=$out/config
mkdir -p "$XDG_CONFIG_HOME/Zemtar"
printf '[view]\nzoom=%s\n' "$zoom" >"$XDG_CONFIG_HOME/Zemtar/Zemtar.ini"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
share() { awk -v t="$1" -v s="$2" -v hz="$ticks" 'BEGIN { printf "%.2f", t * 100 / hz / s }'; }

xpid=""
zpid=""
cleanup() {
  [ -n "$zpid" ] && kill "$zpid" 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT

# Keys held by the script must not repeat: each press runs a frame of its own.
start_xvfb "$out/xvfb.log" 1280x1024x24 -ardelay 100000
xpid=$XVFB_PID
export DISPLAY=$XVFB_DISPLAY
QT_QPA_PLATFORM=xcb "$bin/zemtar" >"$out/window.log" 2>&1 &
zpid=$!
# window_named TITLE TRIES: the id of the first window whose title matches, waiting up to
# TRIES times 0.2 s; empty when none came.
window_named() {
  local id=""
  for _ in $(seq "$2"); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.2
  done
  echo "$id"
}
win=$(window_named '^Zemtar$' 50)
[ -n "$win" ] || { echo "window_cpu: the window did not appear" >&2; exit 1; }
# No window manager here: the machine starts on the first showing; focus it as a user would.
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 2

# measure NAME: the window's and the X server's share over `seconds`.
measure() {
  local w0 x0 t0 w1 x1 t1
  w0=$(cpu_ticks "$zpid")
  x0=$(cpu_ticks "$xpid")
  t0=$(date +%s.%N)
  sleep "$seconds"
  w1=$(cpu_ticks "$zpid")
  x1=$(cpu_ticks "$xpid")
  t1=$(date +%s.%N)
  local wall
  wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
  window_share=$(share $((w1 - w0)) "$wall")
  xvfb_share=$(share $((x1 - x0)) "$wall")
  import -window root "$shots/window-$1.png" 2>/dev/null || true
}

# headless ARGS...: its share of a core had it run the frames over `seconds`.
headless() {
  /usr/bin/time -f '%U %S' -o "$out/headless.time" "$bin/zemtar-headless" "$@" >/dev/null
  awk -v s="$seconds" '{ printf "%.2f", ($1 + $2) * 100 / s }' "$out/headless.time"
}

report() { # name window headless goal
  local extra verdict
  extra=$(awk -v w="$2" -v h="$3" 'BEGIN { printf "%+.2f", w - h }')
  verdict=$(awk -v e="$extra" -v g="$4" 'BEGIN { print (e <= g) ? "within" : "OVER" }')
  printf '%-6s window %5s%%  headless %5s%%  extra %s%% of a core (%s the goal of %s%%); X server %s%%\n' \
    "$1" "$2" "$3" "$extra" "$verdict" "$4" "$xvfb_share"
}

echo "window_cpu: ${seconds} s at 50 ticks/s ($frames frames), zoom x$zoom, files in $out"
measure still
still_window=$window_share
still_headless=$(headless --frames "$frames")
report still "$still_window" "$still_headless" 0.5

# The demo tape through File > Open: the menu by a click, Open by the keyboard, the file's
# name typed into the dialog.
xdotool mousemove --window "$win" 14 9 click 1
sleep 0.5
xdotool key Down Return
dialog=$(window_named 'ПК-ЛЬВОВ|PK-LVOV|PK-01 Lvov|ПК-01' 25)
[ -n "$dialog" ] || { echo "window_cpu: the open dialog did not appear" >&2; exit 1; }
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.5
demo_file=$bin/demo.lvt
if [ "${BUSY:-0}" = 1 ]; then
  mkdir -p "$out/folder"
  cp "$bin/demo.lvt" "$out/folder/demo.lvt"
  demo_file=$out/folder/demo.lvt
fi
xdotool type --delay 5 "$demo_file"
xdotool key Return
sleep 1
xdotool windowfocus "$win" 2>/dev/null || true
import -window "$win" "$out/demo-a.png" 2>/dev/null || true
xdotool keydown Right sleep 0.5 keyup Right
import -window "$win" "$out/demo-b.png" 2>/dev/null || true
if cmp -s "$out/demo-a.png" "$out/demo-b.png"; then
  echo "window_cpu: the demo does not seem to run (its sprite did not move)" >&2
fi
# The sprite goes right and left, two seconds each way, all the time of the measure; the
# headless run gets the same presses at the same frames.
(
  end=$((SECONDS + seconds + 1))
  while [ $SECONDS -lt $end ]; do
    xdotool keydown Right sleep 2 keyup Right keydown Left sleep 2 keyup Left 2>/dev/null || true
  done
) &
keys_pid=$!
busy_pid=""
if [ "${BUSY:-0}" = 1 ]; then
  (
    end=$((SECONDS + seconds + 1))
    while [ $SECONDS -lt $end ]; do
      date >"$out/folder/changing.txt"
      sleep 0.1
    done
  ) &
  busy_pid=$!
fi
measure demo
wait $keys_pid 2>/dev/null || true
[ -z "$busy_pid" ] || wait "$busy_pid" 2>/dev/null || true
demo_window=$window_share
moves=(--load "$bin/demo.lvt")
for ((f = 0; f < frames; f += 200)); do
  moves+=(--key-down 39 --frames 100 --key-up 39 --key-down 37 --frames 100 --key-up 37)
done
demo_headless=$(headless "${moves[@]}")
report demo "$demo_window" "$demo_headless" 1.5

# For scale: what waking 50 times a second costs on this machine by itself.
/usr/bin/time -f '%U %S' -o "$out/sleep.time" perl -e "select(undef, undef, undef, 0.02) for 1 .. $frames"
printf 'for scale: a program that only sleeps 20 ms %s times takes %s%% of a core here\n' "$frames" \
  "$(awk -v s="$seconds" '{ printf "%.2f", ($1 + $2) * 100 / s }' "$out/sleep.time")"
