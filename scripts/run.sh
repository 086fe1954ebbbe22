#!/usr/bin/env bash
# Sets up, builds and starts the emulator: only what the window needs (the program, the
# firmware and the demo tapes), not the tests and benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --window
cmake --preset release >/dev/null
cmake --build --preset release --target zemtar bios demo_tapes
exec build/release/bin/zemtar "$@"
