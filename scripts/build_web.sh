#!/usr/bin/env bash
# Builds the browser page into build/web/ (index.html, its module, the core's .js and .wasm, the
# demo tapes), with Debian's emscripten; installs what is missing first, as scripts/setup.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Debian's emscripten runs its JavaScript optimiser with the machine's node; a node that is not
# Debian's own finds Debian's acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# The firmware is assembled by a zemtar-asm that runs here: built for this machine, alone, in
# build/host-asm (no Qt, no tests).
host=build/host-asm
cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEMTAR_BUILD_UI=OFF \
  -DZEMTAR_BUILD_TESTS=OFF -DZEMTAR_BUILD_BENCH=OFF -DZEMTAR_BUILD_FIRMWARE=OFF \
  -DZEMTAR_WARNINGS_AS_ERRORS="${ZEMTAR_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build "$host" --target zemtar-asm -j "${ZEMTAR_JOBS:-4}" >/dev/null
# ZEMTAR_WARNINGS_AS_ERRORS=ON as in the CI presets.
emcmake cmake --preset web -DZEMTAR_WARNINGS_AS_ERRORS="${ZEMTAR_WARNINGS_AS_ERRORS:-OFF}" \
  -DZEMTAR_HOST_ASM="$PWD/$host/bin/zemtar-asm" >/dev/null
cmake --build --preset web -j "${ZEMTAR_JOBS:-4}"
echo "build_web: build/web/ is ready"
