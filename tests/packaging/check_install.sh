#!/usr/bin/env bash
# Checks an installed tree: the programs and their data in the Debian layout (bin/ and
# share/zemtar/), run from there; the desktop entry, which opens a file with zemtar; the two file
# types it is offered for; the icons, the store entry, the manual pages and the documents.
# Usage: check_install.sh BUILD_DIR   installs the build into a temporary prefix first
#        check_install.sh --deb FILE  unpacks a Debian package (dpkg-deb -x) and checks its
#                                     control fields and lintian's verdict as well
#        check_install.sh --cpack BUILD_DIR  makes that package from the build first
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/zemtar-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "check_install: $*" >&2; exit 1; }
# A missing tool is the machine's fault, not the files'.
for tool in desktop-file-validate:desktop-file-utils xmllint:libxml2-utils \
  update-mime-database:shared-mime-info gio:libglib2.0-bin appstreamcli:appstream file:file \
  dpkg-deb:dpkg; do
  command -v "${tool%%:*}" >/dev/null ||
    fail "${tool%%:*} is not installed (package ${tool#*:}; scripts/setup.sh installs it)"
done

if [ "$1" = --cpack ]; then
  (cd "$2" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1) || fail "cpack: $(cat "$work/cpack.log")"
  set -- --deb "$(ls "$work"/cpack/*.deb)"
fi
if [ "$1" = --deb ]; then
  deb=$2
  dpkg-deb -x "$deb" "$work/root"
  prefix=$work/root/usr
  # The files name the prefix they are installed under, not the folder they were unpacked to.
  installed_prefix=/usr
else
  deb=
  prefix=$work/prefix
  cmake --install "$1" --prefix "$prefix" >/dev/null
  installed_prefix=$prefix
fi
share=$prefix/share
desktop=$share/applications/zemtar.desktop
mime=$share/mime/packages/zemtar.xml
metainfo=$(ls "$share"/metainfo/*.metainfo.xml 2>/dev/null | head -n 1)
for f in "$prefix/bin/zemtar" "$prefix/bin/zemtar-headless" "$prefix/bin/zemtar-asm" "$desktop" "$mime" "$metainfo" \
  "$share"/zemtar/{bios.dat,bios.sym,demo.lvt,hello.lvt,full.keymap} "$share/icons/hicolor/scalable/apps/zemtar.svg" \
  "$share"/man/man1/{zemtar,zemtar-headless,zemtar-asm}.1.gz "$share"/doc/zemtar/{copyright,changelog.gz}; do
  [ -e "$f" ] || fail "not installed: $f"
done
for p in zemtar zemtar-headless zemtar-asm; do
  [ -f "$prefix/bin/$p" ] && [ -x "$prefix/bin/$p" ] || fail "bin/$p is not an executable file"
done
[ -z "$(ls "$prefix/lib" 2>/dev/null)" ] || fail "files in lib/: $(ls "$prefix/lib")"

# The programs find their data in share/zemtar/ from bin/: the ROM image, its labels, the key
# map named full.
# Their settings and saves go to the test's folders, never the user's.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
(cd "$work" && "$prefix/bin/zemtar-headless" --keymap full --frames 10 --screenshot x.png \
  --disasm KB_TICK 1 >disasm.txt) ||
  fail "zemtar-headless does not run from $prefix/bin"
# An unknown label fails the run; a known one disassembles at its address.
kb_tick=$(sed -n 's/^KB_TICK = //p' "$share/zemtar/bios.sym")
grep -q "^$kb_tick " "$work/disasm.txt" || fail "KB_TICK ($kb_tick) reads as: $(cat "$work/disasm.txt")"
file "$work/x.png" | grep -q 'PNG image data, 256 x 256' || fail "the screenshot: $(file "$work/x.png")"
version=$("$prefix/bin/zemtar" --version) || fail "zemtar --version failed"

# The desktop entry: valid, opens one file with the installed program, for both types.
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
grep -qx "Exec=$installed_prefix/bin/zemtar %f" "$desktop" || fail "Exec line: $(grep ^Exec= "$desktop")"
grep -qx 'MimeType=application/x-lvov-tape;application/x-lvov-snapshot;application/x-zemtar-recording;' "$desktop" ||
  fail "MimeType line: $(grep ^MimeType= "$desktop" || echo none)"
# Named and described in each language of the window.
for lang in uk ru; do
  for key in Name GenericName Comment; do
    grep -q "^$key\[$lang\]=." "$desktop" || fail "$desktop has no $key[$lang]"
  done
  [ "$(grep -c "<comment xml:lang=\"$lang\">" "$mime")" = 3 ] || fail "$mime lacks a $lang comment"
done

# The icons: each size is the size its folder says.
for size in 16 22 24 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x$size/apps/zemtar.png
  file "$icon" 2>/dev/null | grep -q "PNG image data, $size x $size," || fail "icon $icon: $(file "$icon")"
done

# The store entry: valid, and launches the desktop entry above.
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || fail "$(cat "$work/appstream.log")"
grep -q '<launchable type="desktop-id">zemtar.desktop</launchable>' "$metainfo" || fail "no launchable in $metainfo"

# The manual pages render without a warning.
for page in "$share"/man/man1/*.1.gz; do
  gzip -t "$page" || fail "$page is not gzip"
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
  fi
done

# The file types: valid against the schema that shared-mime-info carries in its own package
# file (an internal DTD); where that is missing, well-formed at least.
system_types=/usr/share/mime/packages/freedesktop.org.xml
if [ -f "$system_types" ] && grep -q '<!DOCTYPE mime-info \[' "$system_types"; then
  sed -n '/<!DOCTYPE mime-info \[/,/^\]>/p' "$system_types" | sed '1d;$d' >"$work/mime-info.dtd"
  xmllint --noout --dtdvalid "$work/mime-info.dtd" "$mime" || fail "$mime is not valid"
  echo "check_install: zemtar.xml valid against the DTD of $system_types"
else
  xmllint --noout "$mime" || fail "$mime is not well-formed"
  echo "check_install: no shared-mime-info schema here; zemtar.xml checked as well-formed only"
fi

# The database built from it knows both types by name and by content.
XDG_DATA_HOME="$share" update-mime-database "$share/mime" 2>"$work/update.log" || fail "$(cat "$work/update.log")"
[ ! -s "$work/update.log" ] || fail "update-mime-database: $(cat "$work/update.log")"
for t in x-lvov-tape x-lvov-snapshot x-zemtar-recording; do
  [ -f "$share/mime/application/$t.xml" ] || fail "no type application/$t in the database"
done
grep -q ':application/x-lvov-tape:\*\.lvt$' "$share/mime/globs2" || fail "no *.lvt glob"
grep -q ':application/x-zemtar-recording:\*\.lvr$' "$share/mime/globs2" || fail "no *.lvr glob"
# Above the default weight of 50, so that a desktop going by the name alone takes a .sav for
# ours rather than another program's; the signature still decides where the file is read.
grep -q '^60:application/x-lvov-snapshot:\*\.sav$' "$share/mime/globs2" ||
  fail "no *.sav glob of weight 60: $(grep 'x-lvov-snapshot' "$share/mime/globs2" || echo none)"
printf 'LVOV/2.0/\320' >"$work/tape-without-suffix"
printf 'LVOV/DUMP' >"$work/snapshot-without-suffix"
# A real recording, made by the installed runner, known by its content alone.
(cd "$work" && "$prefix/bin/zemtar-headless" --record recording-without-suffix --frames 5 \
  --key-down 65 --frames 2 --key-up 65 --frames 2) || fail "zemtar-headless --record failed"
for f in lvov-tape lvov-snapshot zemtar-recording; do
  got=$(XDG_DATA_HOME="$share" XDG_DATA_DIRS=/usr/share \
    gio info -a standard::content-type "$work/${f#*-}-without-suffix" | sed -n 's/.*content-type: //p')
  [ "$got" = "application/x-$f" ] || fail "a ${f#*-} by its signature reads as '$got'"
done

if [ -n "$deb" ]; then
  # One version everywhere: the package, the program, the changelog and the store's releases.
  field() { dpkg-deb -f "$deb" "$1"; }
  v=$(field Version)
  [ "$version" = "zemtar $v" ] || fail "zemtar --version says '$version', the package $v"
  top=$(gzip -dc "$share/doc/zemtar/changelog.gz" | head -n 1)
  [[ $top == "zemtar ($v) "* ]] || fail "the changelog starts with '$top', not version $v"
  grep -q "<release version=\"$v\"" "$metainfo" || fail "no release $v in $metainfo"
  [ "$(field Package)" = zemtar ] || fail "Package: $(field Package)"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
  [ "$(field Section)" = otherosfs ] || fail "Section: $(field Section)"
  [ -n "$(field Maintainer)" ] || fail "no Maintainer"
  # Depends comes from the libraries the programs link.
  for lib in libc6 libstdc++6 libqt6widgets6; do
    field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$lib" || fail "Depends lacks $lib: $(field Depends)"
  done
  field Recommends | grep -qw qt6-translations-l10n || fail "Recommends: $(field Recommends)"
  echo "check_install: $(basename "$deb"): control fields, one version ($v) everywhere"
  if command -v lintian >/dev/null; then
    # Errors and warnings fail; the information tags are shown (the hardening ones go away in
    # the build of scripts/package.sh, which uses Debian's flags).
    status=0
    lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 || status=$?
    grep -v 'running with root privileges' "$work/lintian.log" || true
    [ "$status" -eq 0 ] || fail "lintian refuses $(basename "$deb")"
    echo "check_install: lintian: no errors, no warnings"
  else
    echo "check_install: lintian is not installed (scripts/package.sh installs it): not run"
  fi
fi
echo "check_install: programs, data, desktop entry, file types, icons, store entry and manual pages in place under $prefix"
