#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop needs from it: the
# desktop entry, which opens a file with zemtar, and the two file types it is offered for.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zemtar-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "check_install: $*" >&2; exit 1; }
# A missing tool is the machine's fault, not the files'.
for tool in desktop-file-validate:desktop-file-utils xmllint:libxml2-utils \
  update-mime-database:shared-mime-info gio:libglib2.0-bin; do
  command -v "${tool%%:*}" >/dev/null ||
    fail "${tool%%:*} is not installed (package ${tool#*:}; scripts/setup.sh installs it)"
done

cmake --install "$build" --prefix "$prefix" >/dev/null
desktop=$prefix/share/applications/zemtar.desktop
mime=$prefix/share/mime/packages/zemtar.xml
for f in "$desktop" "$mime" "$prefix/lib/zemtar/zemtar" "$prefix/bin/zemtar"; do
  [ -e "$f" ] || fail "not installed: $f"
done

# The desktop entry: valid, opens one file with the installed program, for both types.
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
grep -qx "Exec=\"$prefix/lib/zemtar/zemtar\" %f" "$desktop" || fail "Exec line: $(grep ^Exec= "$desktop")"
grep -qx 'MimeType=application/x-lvov-tape;application/x-lvov-snapshot;' "$desktop" ||
  fail "MimeType line: $(grep ^MimeType= "$desktop" || echo none)"

# The file types: valid against the schema that shared-mime-info carries in its own package
# file (an internal DTD); where that is missing, well-formed at least.
system_types=/usr/share/mime/packages/freedesktop.org.xml
if [ -f "$system_types" ] && grep -q '<!DOCTYPE mime-info \[' "$system_types"; then
  sed -n '/<!DOCTYPE mime-info \[/,/^\]>/p' "$system_types" | sed '1d;$d' >"$prefix/mime-info.dtd"
  xmllint --noout --dtdvalid "$prefix/mime-info.dtd" "$mime" || fail "$mime is not valid"
  echo "check_install: zemtar.xml valid against the DTD of $system_types"
else
  xmllint --noout "$mime" || fail "$mime is not well-formed"
  echo "check_install: no shared-mime-info schema here; zemtar.xml checked as well-formed only"
fi

# The database built from it knows both types by name and by content.
XDG_DATA_HOME="$prefix/share" update-mime-database "$prefix/share/mime" 2>"$prefix/update.log" || fail "$(cat "$prefix/update.log")"
[ ! -s "$prefix/update.log" ] || fail "update-mime-database: $(cat "$prefix/update.log")"
for t in x-lvov-tape x-lvov-snapshot; do
  [ -f "$prefix/share/mime/application/$t.xml" ] || fail "no type application/$t in the database"
done
grep -q ':application/x-lvov-tape:\*\.lvt$' "$prefix/share/mime/globs2" || fail "no *.lvt glob"
# Above the default weight of 50, so that a desktop going by the name alone takes a .sav for
# ours rather than another program's; the signature still decides where the file is read.
grep -q '^60:application/x-lvov-snapshot:\*\.sav$' "$prefix/share/mime/globs2" ||
  fail "no *.sav glob of weight 60: $(grep 'x-lvov-snapshot' "$prefix/share/mime/globs2" || echo none)"
printf 'LVOV/2.0/\320' >"$prefix/tape-without-suffix"
printf 'LVOV/DUMP' >"$prefix/snapshot-without-suffix"
for f in tape snapshot; do
  got=$(XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS=/usr/share \
    gio info -a standard::content-type "$prefix/$f-without-suffix" | sed -n 's/.*content-type: //p')
  [ "$got" = "application/x-lvov-$f" ] || fail "a $f by its signature reads as '$got'"
done
echo "check_install: desktop entry and file types in place under $prefix"
