#!/usr/bin/env bash
# Measure (not a test): long and hostile recordings opened by this build and by an old one,
# side by side in one sitting. zemtar-headless --replay: peak memory and time. The window
# (under Xvfb): how long File › Open held it, how long the opening took, and the longest gap
# between two ticks of its frame timer. The page on its real clock (headless Chromium): the
# longest gap between two animation frames, and its module's memory after the opening.
# Each as min / median over ROUNDS rounds, old and new alternating.
# The files (made here, never kept): bursts of 15 (for the page), 16, 50 and 100 MB of draws in
# one tick, which must be refused, and recordings of the smallest inputs within the bounds, of 15 MB (the page's
# largest), 200 MB and 1000 MB (the desktop's bound is 1 GB).
# Usage: scripts/measure_opening.sh OLD_CHECKOUT   (both built: build/release and build/web;
#        env: ROUNDS=3, WINDOW_SIZES="200 1000", SKIP_RUNNER=1, SKIP_WINDOW=1, SKIP_PAGE=1)
set -euo pipefail
cd "$(dirname "$0")/.."
new=$PWD
old=$(cd "${1:?usage: scripts/measure_opening.sh OLD_CHECKOUT}" && pwd)
rounds=${ROUNDS:-3}
for root in "$old" "$new"; do
  for f in build/release/bin/zemtar-headless build/release/bin/zemtar_open_measure build/web/index.html; do
    [ -e "$root/$f" ] || { echo "measure_opening: $root/$f is missing: build it first" >&2; exit 1; }
  done
done
command -v /usr/bin/time >/dev/null || { echo "measure_opening: GNU time is not installed (scripts/setup.sh --measure)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zemtar-opening-XXXXXX")
source scripts/xvfb.sh
cleanup() {
  stop_xvfb 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$new/build/release/bin/zemtar-headless" --record "$work/short.lvr" --frames 1
make_file() { node tests/web/long_recording.mjs "$work/short.lvr" "$work/$1.lvr" "$2" ${3:-}; }
make_file burst15 15 burst
make_file burst16 16 burst
make_file burst50 50 burst
make_file burst100 100 burst
make_file long15 15
make_file long200 200
make_file long1000 1000

# min and median of the numbers on standard input
stats() {
  sort -g | awk '{ v[NR] = $1 } END { printf "min %s, median %s", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
# the value after NAME in the lines of file F
field() { grep -o "$1 [0-9.]*" "$2" | awk '{ print $2 }'; }
# the checkout of a side, old or new
root_of() { if [ "$1" = new ]; then echo "$new"; else echo "$old"; fi; }

[ -n "${SKIP_RUNNER:-}" ] || echo "== zemtar-headless --replay FILE: peak memory (MB), time (s)"
for f in burst16 burst50 burst100 long15 long200 long1000; do
  [ -z "${SKIP_RUNNER:-}" ] || break
  for side in old new; do
    root=$(root_of "$side")
    : >"$work/mem"
    : >"$work/sec"
    for _ in $(seq "$rounds"); do
      status=0
      /usr/bin/time -f "%M %e" -o "$work/time" "$root/build/release/bin/zemtar-headless" --replay "$work/$f.lvr" \
        >/dev/null 2>"$work/err" || status=$?
      read -r kb s < <(tail -n 1 "$work/time")
      echo "$kb" | awk '{ printf "%.1f\n", $1 / 1024 }' >>"$work/mem"
      echo "$s" >>"$work/sec"
    done
    result=played
    [ "$status" = 0 ] || result="refused ($(head -c 60 "$work/err"))"
    echo "$f $side: peak $(stats <"$work/mem") MB; time $(stats <"$work/sec") s; $result"
  done
done

if [ -z "${SKIP_WINDOW:-}" ]; then
  start_xvfb "$work/xvfb.log"
  echo "== the window, File › Open of FILE: the call (ms), the opening (ms), the longest gap between ticks (ms)"
  for f in ${WINDOW_SIZES:-200 1000}; do
    : >"$work/window.old"
    : >"$work/window.new"
    for _ in $(seq "$rounds"); do
      for side in old new; do
        root=$(root_of "$side")
        XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=xcb DISPLAY=$XVFB_DISPLAY \
          timeout 300 "$root/build/release/bin/zemtar_open_measure" "$work/long$f.lvr" >>"$work/window.$side" 2>/dev/null
      done
    done
    for side in old new; do
      echo "long$f $side: call $(field open_call_ms "$work/window.$side" | stats); opening $(field open_ms "$work/window.$side" | stats); longest gap $(field longest_gap_ms "$work/window.$side" | stats)"
    done
  done
  stop_xvfb
fi

if [ -z "${SKIP_PAGE:-}" ]; then
  echo "== the page, Open of FILE on the real clock: the opening (ms), the longest gap between animation frames (ms), the module's memory after (MB)"
  for f in long15 burst15; do
    : >"$work/page.old"
    : >"$work/page.new"
    for _ in $(seq "$rounds"); do
      for side in old new; do
        root=$(root_of "$side")
        node bench/web/opening.mjs "$root/build/web" "$work/$f.lvr" >>"$work/page.$side"
      done
    done
    for side in old new; do
      refused=""
      grep -q refused "$work/page.$side" && refused="; refused"
      echo "$f $side: opening $(field open_ms "$work/page.$side" | stats); longest gap $(field longest_gap_ms "$work/page.$side" | stats); memory $(field wasm_mb "$work/page.$side" | stats)$refused"
    done
  done
fi
