#!/usr/bin/env bash
# Builds the release with Debian's hardening flags and packs it with CPack as
# build/zemtar_VERSION_ARCH.deb, then checks it: lintian (no errors, no warnings), the store
# entry (appstreamcli), the desktop entry, and the unpacked tree (tests/packaging/check_install.sh).
# ZEMTAR_JOBS sets the parallel build jobs (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh lintian
build=build/package

# Debian's own flags: fortified functions, stack protector, read-only relocations bound at
# start. CMake reads no CPPFLAGS, so those join the compiler's flags; the release's -O3 comes
# after dpkg's -O2 and wins.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZEMTAR_BUILD_TESTS=OFF -DZEMTAR_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "${ZEMTAR_JOBS:-$(nproc)}"

rm -rf "$build/cpack"
(cd "$build" && cpack -G DEB -B cpack)
deb=$(ls "$build"/cpack/*.deb)
# Written beside, then moved: a half-written package never has the final name.
cp "$deb" "build/$(basename "$deb").tmp"
mv "build/$(basename "$deb").tmp" "build/$(basename "$deb")"
deb=build/$(basename "$deb")

echo "package: $deb"
dpkg-deb --info "$deb" | sed -n '/^ Package:/,$p'
tests/packaging/check_install.sh --deb "$deb"
