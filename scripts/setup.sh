#!/usr/bin/env bash
# Installs what building and testing Zemtar needs on Debian 12; does nothing when all is there.
#   scripts/setup.sh            everything the tests run (scripts/test.sh)
#   scripts/setup.sh --window   only what builds and starts the window (scripts/run.sh)
#   scripts/setup.sh --measure  the tests' tools and the X tools of the window's measures
# Package names after that are installed as well (scripts/package.sh asks for lintian).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=tests
case ${1:-} in
  --window) mode=window; shift ;;
  --measure) mode=measure; shift ;;
  -*) echo "usage: scripts/setup.sh [--window | --measure] [PACKAGE...]" >&2; exit 2 ;;
esac

# The build: configuring the release preset needs the test and benchmark libraries too.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev libgtest-dev libgmock-dev
          libbenchmark-dev zlib1g-dev
          libgif-dev  # giflib: the GIF captures of the window and zemtar-headless
          qt6-l10n-tools qt6-translations-l10n  # lrelease and lupdate; Qt's own uk and ru texts
          qt6-tools-dev)  # Qt6LinguistToolsConfig.cmake, which the window's build asks for
if [ "$mode" != window ]; then
  # The tests' npm packages (below); the window's build needs no node.
  command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
  # The sanitizer and fuzzer builds, the formatting check, and the outside tools the tests call:
  # desktop-file-validate, xmllint, update-mime-database, gio, appstreamcli, and the .deb's
  # dpkg-shlibdeps and file (tests/packaging).
  # setpriv (util-linux) runs the write tests' read-only folder as nobody; man (man-db) checks
  # the manual pages.
  packages+=(clang-14 libclang-rt-14-dev clang-format-14 util-linux man-db
             desktop-file-utils libxml2-utils shared-mime-info libglib2.0-bin
             appstream dpkg-dev file)
  # The browser build and its tests (ZEMTAR_SETUP_WEB=0 leaves them out).
  if [ "${ZEMTAR_SETUP_WEB:-1}" != 0 ]; then
    packages+=(emscripten node-acorn chromium)
  fi
fi
if [ "$mode" = measure ]; then
  # scripts/window_cpu.sh, measure_window.sh, measure_fast_typing.sh, measure_opening.sh and soak.sh: an X server,
  # window lookup, screenshots, /usr/bin/time, and python3 to read a screenshot's text.
  packages+=(xvfb x11-utils xdotool imagemagick time python3)
fi

packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "setup: these Debian packages are missing: ${missing[*]}" >&2
      echo "setup: there is no sudo here; as root, run: apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests' reference assembler, the page's GIF encoder and the browser tests' driver, pinned
# by the lock file. The driver is puppeteer-core, which never downloads a browser: the tests use
# Debian's chromium. The window's build needs none of them.
if [ "$mode" != window ] &&
  { [ ! -x node_modules/.bin/asm80 ] || [ ! -d node_modules/puppeteer-core ] ||
    [ ! -d node_modules/gifenc ] || [ package-lock.json -nt node_modules/.package-lock.json ]; }; then
  echo "setup: npm ci"
  npm ci --no-audit --no-fund
fi
