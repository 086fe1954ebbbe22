#!/usr/bin/env bash
# Times zemtar-headless from outside: a ROM image whose code is a busy loop of ALU, memory,
# stack and port instructions, run for N frame ticks (56448 T-states each, plus draw_screen).
# Usage: scripts/bench_cpu.sh [path/to/zemtar-headless] [frames]; DUMP=1 also prints the state.
set -euo pipefail
cd "$(dirname "$0")/.."
headless=${1:-build/release/bin/zemtar-headless}
frames=${2:-50000}
rom=$(mktemp --suffix=.dat)
trap 'rm -f "$rom"' EXIT

# The loop at 0xC000 (see bench/cpu_bench.cpp, where it sits at 0x8000); 0x00 to 0xBFFF run
# as NOPs into it after the reset.
code='
31 00 A0  21 00 90  01 00 00  11 34 12
7E 80 77 23  3A 00 41  A9  32 01 41  C5 D5 E5  CD 32 C0  E1 D1 C1
DB C2  D3 C0  0C  C2 0C C0  04 7C  F6 80  E6 BF  67  C3 0C C0
09 1F 2F 13 EB EB C9'
{
  head -c 22 /dev/zero
  for byte in $code; do printf "\\x$byte"; done
} >"$rom"
truncate -s 16406 "$rom"

start=$(date +%s.%N)
"$headless" --rom "$rom" --frames "$frames" ${DUMP:+--dump-state -}
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v f="$frames" 'BEGIN {
  t = e - s
  printf "%d frames in %.2f s: %.0f million T-states/s, %.0f times real time\n",
         f, t, f * 56448 / t / 1e6, f / 50 / t
}'
