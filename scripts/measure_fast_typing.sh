#!/usr/bin/env bash
# Fast typing through the window: the window runs the firmware under its own X server, xdotool
# types COUNT times the letter a, DELAY ms apart (a press and its release each time), and the
# letters the monitor's input line then shows are counted on the window's picture.
# Prints "typed COUNT, shown N" per run. Usage: scripts/measure_fast_typing.sh [RUNS] [DELAY] [COUNT]
# (env: BUILD=build/release, or BIN=a folder with zemtar and bios.dat)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-5}
delay=${2:-30}
count=${3:-10}
bin=${BIN:-$root/${BUILD:-build/release}/bin}
# shellcheck source=scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
for tool in Xvfb xdotool import convert python3; do
  command -v "$tool" >/dev/null || { echo "measure_fast_typing: $tool is not installed (scripts/setup.sh --measure)" >&2; exit 1; }
done
[ -x "$bin/zemtar" ] && [ -f "$bin/bios.dat" ] || { echo "measure_fast_typing: no zemtar and bios.dat in $bin" >&2; exit 1; }

out=$(mktemp -d "${TMPDIR:-/tmp}/zemtar-typing-XXXXXX")
zpid=""
cleanup() {
  [ -n "$zpid" ] && kill "$zpid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$out"
}
trap cleanup EXIT
start_xvfb "$out/xvfb.log" 800x600x24
export DISPLAY=$XVFB_DISPLAY
# The window's settings in the run's own folder: zoom 1, nothing of the user's.
export XDG_CONFIG_HOME=$out/config XDG_DATA_HOME=$out/data

# The letters on the third text row of the picture, from the fourth cell on (after "> "): cells
# equal to the first of them; the cursor's block is not one.
count_letters() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
w, h = int(sys.argv[2]), int(sys.argv[3])
px = open(sys.argv[1], 'rb').read()
at = lambda x, y: px[3 * (y * w + x):3 * (y * w + x) + 3]
# The picture's top left: the first blue pixel (the firmware's paper) row by row.
top = next(y for y in range(h) if any(at(x, y) == b'\x00\x00\xff' for x in range(w)))
left = next(x for x in range(w) if at(x, top) == b'\x00\x00\xff')
cell = lambda c, r: tuple(at(left + c * 8 + i, top + r * 8 + j) for j in range(8) for i in range(8))
first = cell(2, 3)
blank = cell(20, 20)
kinds = set(first)
if first == blank or len(kinds) < 2:
    print(0)
else:
    n = 0
    while 2 + n < 32 and cell(2 + n, 3) == first:
        n += 1
    print(n)
PY
}

for run in $(seq "$runs"); do
  "$bin/zemtar" >"$out/zemtar.log" 2>&1 &
  zpid=$!
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^Zemtar$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "measure_fast_typing: no window" >&2; exit 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 1.5  # the banner and the prompt
  xdotool type --window "$wid" --delay "$delay" "$(printf 'a%.0s' $(seq "$count"))"
  sleep 1
  import -window "$wid" "$out/shot.png"
  size=$(identify -format '%w %h' "$out/shot.png")
  [ -n "${SHOTS:-}" ] && cp "$out/shot.png" "$SHOTS/typing-$run.png"
  convert "$out/shot.png" -depth 8 "rgb:$out/shot.rgb"
  shown=$(count_letters "$out/shot.rgb" $size)
  echo "run $run: typed $count, shown $shown"
  kill "$zpid" 2>/dev/null || true
  wait "$zpid" 2>/dev/null || true
  zpid=""
done
