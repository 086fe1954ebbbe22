#!/usr/bin/env bash
# lupdate over the window's sources into copies of the shipped translations: no entry may be
# left unfinished (a text added or changed in the sources that is not translated yet).
# Usage: check_unfinished.sh LUPDATE SOURCE_DIR
set -euo pipefail
lupdate=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$src"/translations/zemtar_*.ts; do
  copy=$work/$(basename "$ts")
  cp "$ts" "$copy"
  "$lupdate" -silent -no-obsolete -locations none \
    -tr-function-alias QT_TRANSLATE_NOOP+=ZEMTAR_TRANSLATE_NOOP \
    "$src/src/ui" "$src/src/app" "$src/src/core/debug/debugger.h" -ts "$copy"
  unfinished=$(grep -c 'type="unfinished"' "$copy" || true)
  echo "$(basename "$ts"): $unfinished unfinished"
  if [ "$unfinished" != 0 ]; then
    status=1
    grep -B2 'type="unfinished"' "$copy" | sed -n 's/ *<source>\(.*\)/  \1/p'
  fi
done
if [ "$status" != 0 ]; then
  echo "Translate them: cmake --build --preset ci --target update_translations, then Linguist" \
    "(docs/translations.md)."
fi
exit $status
