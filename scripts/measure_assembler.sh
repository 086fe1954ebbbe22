#!/usr/bin/env bash
# Time to assemble the firmware (zemtar.a80, demo.a80, hello.a80) with zemtar-asm beside
# asm80, min and median of N runs each.
# Usage: scripts/measure_assembler.sh [BUILD_DIR] [N]   (BUILD_DIR: build/ci by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
runs=${2:-20}
asm=$PWD/$build/bin/zemtar-asm
asm80=$PWD/node_modules/asm80/asm80.js
[ -x "$asm" ] || { echo "measure_assembler: no $asm (build first)" >&2; exit 1; }
[ -f "$asm80" ] || { echo "measure_assembler: no asm80 (scripts/setup.sh runs npm ci)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp firmware/*.a80 "$work"
cp "$build/firmware/version.a80" "$work"
cd "$work"
python3 - "$asm" "$asm80" "$runs" <<'PY'
import statistics, subprocess, sys, time
asm, asm80, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
programs = ["zemtar.a80", "demo.a80", "hello.a80"]
def timed(commands):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        for c in commands:
            subprocess.run(c, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times), statistics.median(times)
ours = timed([[asm, "-o", p + ".ours", p] for p in programs])
theirs = timed([["node", asm80, "-m", "I8080", "-t", "bin", p] for p in programs])
for name, (lo, mid) in (("zemtar-asm", ours), ("asm80", theirs)):
    print(f"{name:11} min {lo * 1000:8.1f} ms   median {mid * 1000:8.1f} ms")
print(f"asm80 / zemtar-asm: min {theirs[0] / ours[0]:.1f}x, median {theirs[1] / ours[1]:.1f}x")
PY
