#!/usr/bin/env bash
# Measure (not a test): the export of a one-minute recording of the demo tape as a GIF, by
# zemtar-headless --capture --replay, at scale 1 and 3, beside the plain --replay of the same
# recording. Prints min and median over ROUNDS rounds, and the GIFs' sizes.
# The recording: the sprite moved by an arrow key every half second, the palette stepped every
# five seconds, 3000 frame ticks in all.
# BASELINE=DIR (a build's bin folder, /work/baseline/build/release/bin say) times that build's
# --replay beside this one's.
# Usage: scripts/measure_gif.sh   (env: BUILD=build/release, ROUNDS=7, BASELINE=)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/${BUILD:-build/release}/bin
rounds=${ROUNDS:-7}
[ -x "$bin/zemtar-headless" ] && [ -f "$bin/demo.lvt" ] ||
  { echo "measure_gif: build first (zemtar-headless, demo_tapes)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zemtar-measure-XXXXXX")
trap 'rm -rf "$work"' EXIT

args=(--frames 12 --load "$bin/demo.lvt" --frames 20 --record "$work/demo.lvr")
arrows=(39 40 37 38)
ticks=0
for ((k = 0; ticks < 3000; ++k)); do
  if ((k % 10 == 9)); then
    args+=(--key-down 32 --frames 2 --key-up 32 --frames 23)
  else
    vk=${arrows[$((k % 4))]}
    args+=(--key-down "$vk" --frames 8 --key-up "$vk" --frames 17)
  fi
  ticks=$((ticks + 25))
done
"$bin/zemtar-headless" "${args[@]}"

seconds() {
  local start end program=$bin/zemtar-headless
  if [ "$1" = --baseline ]; then
    program=$BASELINE/zemtar-headless
    shift
  fi
  start=$(date +%s%N)
  "$program" "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
stats() {  # microseconds, one a line -> "min X ms, median Y ms"
  sort -n | awk '{ v[NR] = $1 } END { printf "min %.1f ms, median %.1f ms", v[1] / 1000, v[int((NR + 1) / 2)] / 1000 }'
}
report() {
  local what=$1
  shift
  local times=()
  for ((r = 0; r < rounds; ++r)); do times+=("$(seconds "$@")"); done
  echo "measure_gif: $what: $(printf '%s\n' "${times[@]}" | stats) over $rounds rounds"
}
report "--replay alone" --replay "$work/demo.lvr"
[ -z "${BASELINE:-}" ] || report "the baseline's --replay alone" --baseline --replay "$work/demo.lvr"
for scale in 1 3; do
  report "--capture-scale $scale --capture --replay" --capture-scale "$scale" --capture "$work/s$scale.gif" \
    --replay "$work/demo.lvr"
  frames=$(identify "$work/s$scale.gif" 2>/dev/null | wc -l || echo "?")
  echo "measure_gif: scale $scale: $(stat -c %s "$work/s$scale.gif") bytes, $frames GIF frames for 3000 frame ticks"
done
echo "measure_gif: the recording: $(stat -c %s "$work/demo.lvr") bytes"
