#!/usr/bin/env bash
# Sets up, builds and starts the emulator.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/bin/zemtar "$@"
