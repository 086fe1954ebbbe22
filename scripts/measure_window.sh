#!/usr/bin/env bash
# Measure (not a test): the window at Machine > Speed > Unlimited on the demo tape, under Xvfb.
# Prints how many times real time it runs (50 frames a second is 1x), and how long the window
# takes to answer a click on its File menu while it runs flat out: from just before xdotool
# clicks to the menu's opening, as min / median / max over CLICKS clicks (xdotool's own start
# is included, so these are upper bounds).
# SPEED=100 measures the same at normal speed, for comparison.
# Usage: scripts/measure_window.sh   (env: BUILD=build/release, SECONDS_RUN=10, CLICKS=15, SPEED=0)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/${BUILD:-build/release}/bin
seconds=${SECONDS_RUN:-10}
clicks=${CLICKS:-15}
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "measure_window: $tool is not installed (scripts/setup.sh --measure)" >&2; exit 1; }
done
[ -x "$bin/zemtar_window_measure" ] && [ -f "$bin/demo.lvt" ] ||
  { echo "measure_window: build first (zemtar_window_measure, demo_tapes)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zemtar-measure-XXXXXX")
xvfb_pid= app_pid=
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display, from the server itself.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" 2>"$work/xvfb.log" &
xvfb_pid=$!
read -r -t 10 display <"$work/displayfd" || { echo "measure_window: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display

XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=xcb \
  "$bin/zemtar_window_measure" "$seconds" "$bin/demo.lvt" "${SPEED:-0}" >"$work/out" 2>"$work/err" &
app_pid=$!
for _ in $(seq 100); do grep -q '^menu_title' "$work/out" && break; sleep 0.1; done
read -r _ x y < <(grep '^menu_title' "$work/out") || { cat "$work/err" >&2; exit 1; }

sleep 1
latencies=()
for i in $(seq "$clicks"); do
  before=$(grep -c '^shown' "$work/out" || true)
  t0=$(date +%s%N)
  xdotool mousemove "$x" "$y" click 1
  for _ in $(seq 200); do
    [ "$(grep -c '^shown' "$work/out" || true)" -gt "$before" ] && break
    sleep 0.005
  done
  t1=$(grep '^shown' "$work/out" | sed -n "$((before + 1))p" | cut -d' ' -f2)
  [ -n "$t1" ] || { echo "measure_window: click $i not answered within 1 s" >&2; exit 1; }
  latencies+=($(((t1 - t0) / 1000)))
  xdotool mousemove 5 700  # away from the menu bar, so the next click opens it afresh
  sleep 0.3
done
wait "$app_pid" || true
app_pid=

grep '^frames' "$work/out"
printf '%s\n' "${latencies[@]}" | sort -n | awk '
  { v[NR] = $1 }
  END { printf "menu click answered in min %.1f ms, median %.1f ms, max %.1f ms over %d clicks\n",
        v[1] / 1000, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) / 1000,
        v[NR] / 1000, NR }'
