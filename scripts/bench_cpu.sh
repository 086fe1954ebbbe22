#!/usr/bin/env bash
# The interpreter's speed from outside, as whole zemtar-headless runs, on the same instruction
# streams in both memory modes:
#   mix   a busy loop of ALU, memory, stack and port instructions (see bench/cpu_bench.cpp),
#         in the ROM area, which both modes read from ram;
#   idle  the firmware waiting for a key, from a snapshot taken 100 frames after power-on
#         (video mode), and the same snapshot in all-RAM mode with the video bytes copied
#         under the window, so that every read sees the same byte.
# Prints, as min and median of PAIRS pairs run in turn, the speed in video mode over the speed
# in all-RAM mode, and with OLD_BUILD_DIR (a build of an earlier commit) the speed of this
# build over that one's for each stream and mode.
# Usage: scripts/bench_cpu.sh [OLD_BUILD_DIR]
#   BUILD (build/release), PAIRS (5), FRAMES (20000); PIN=N runs everything on processor N
#   (taskset), which steadies the figures on a busy machine; DUMP=1 also prints the end states.
set -euo pipefail
cd "$(dirname "$0")/.."
bin_of() { if [ -x "$1/bin/zemtar-headless" ]; then echo "$1/bin"; else echo "$1"; fi; }
new=$(bin_of "${BUILD:-build/release}")
old=${1:+$(bin_of "$1")}
pairs=${PAIRS:-5}
frames=${FRAMES:-20000}
for b in "$new" ${old:+"$old"}; do
  [ -x "$b/zemtar-headless" ] || { echo "bench_cpu: no zemtar-headless in $b" >&2; exit 2; }
done
[ -f "$new/bios.dat" ] || { echo "bench_cpu: no bios.dat in $new (build the firmware)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The mix loop at 0xC004, after MVI A,latch and OUT 0C2h at 0xC000; 0x00 to 0xBFFF run as
# NOPs into it after the reset.
make_rom() {
  local code="3E $1 D3 C2
31 00 A0  21 00 90  01 00 00  11 34 12
7E 80 77 23  3A 00 41  A9  32 01 41  C5 D5 E5  CD 36 C0  E1 D1 C1
DB C2  D3 C0  0C  C2 10 C0  04 7C  F6 80  E6 BF  67  C3 10 C0
09 1F 2F 13 EB EB C9"
  {
    head -c 22 /dev/zero
    for byte in $code; do printf "\\x$byte"; done
  } >"$2"
  truncate -s 16406 "$2"
}
make_rom FF "$work/mix_allram.dat"
make_rom FD "$work/mix_video.dat"

"$new/zemtar-headless" --rom "$new/bios.dat" --frames 100 --save-snapshot "$work/idle_video.snap"
cp "$work/idle_video.snap" "$work/idle_allram.snap"
# Snapshot layout: RAM at 0x11, video RAM at 0x10011, latches at 0x14011.
dd if="$work/idle_video.snap" of="$work/idle_allram.snap" bs=1 skip=$((0x10011)) \
  seek=$((0x11 + 0x4000)) count=16384 conv=notrunc status=none
printf '\xFF' | dd of="$work/idle_allram.snap" bs=1 seek=$((0x14011 + 0xC2)) conv=notrunc \
  status=none

# args_for STREAM MODE BIN: the command line of one run.
args_for() {
  case "$1" in
    mix) echo "--rom $work/mix_$2.dat --frames $frames" ;;
    idle) echo "--rom $3/bios.dat --load $work/idle_$2.snap --frames $frames" ;;
  esac
}
# seconds BIN ARGS...: processor time (user + system) of one run; on a shared machine it moves
# less than the wall clock, which also counts the time the run waited for a processor.
seconds() {
  local b=$1
  shift
  local TIMEFORMAT='%3U %3S'
  local t
  t=$({ time ${PIN:+taskset -c "$PIN"} "$b/zemtar-headless" "$@" >/dev/null; } 2>&1)
  awk -v t="$t" 'BEGIN { split(t, p, " "); print p[1] + p[2] }'
}
# stats FILE: min and median of the numbers in FILE.
stats() {
  sort -g "$1" | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "min %.3f  median %.3f  (%d pairs)\n", v[1], m, NR }'
}

for stream in mix idle; do
  : >"$work/ratio"
  for ((i = 0; i < pairs; ++i)); do
    # shellcheck disable=SC2046
    a=$(seconds "$new" $(args_for $stream allram "$new"))
    # shellcheck disable=SC2046
    v=$(seconds "$new" $(args_for $stream video "$new"))
    awk -v a="$a" -v v="$v" 'BEGIN { print a / v }' >>"$work/ratio"
  done
  printf '%-5s video / all-RAM speed:   %s' $stream "$(stats "$work/ratio")"
  echo
  [ -n "$old" ] || continue
  for mode in allram video; do
    : >"$work/ratio"
    for ((i = 0; i < pairs; ++i)); do
      # shellcheck disable=SC2046
      n=$(seconds "$new" $(args_for $stream $mode "$new"))
      # shellcheck disable=SC2046
      o=$(seconds "$old" $(args_for $stream $mode "$new"))
      awk -v n="$n" -v o="$o" 'BEGIN { print o / n }' >>"$work/ratio"
    done
    printf '%-5s %-6s this / old speed:  %s' $stream $mode "$(stats "$work/ratio")"
    echo
  done
done
if [ -n "${DUMP:-}" ]; then
  for stream in mix idle; do
    for mode in allram video; do
      # shellcheck disable=SC2046
      "$new/zemtar-headless" $(args_for $stream $mode "$new") --dump-state - | head -c 120
      echo
    done
  done
fi
