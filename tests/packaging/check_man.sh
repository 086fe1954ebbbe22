#!/usr/bin/env bash
# A manual page against its program's --help: every option that --help lists is an item of the
# page, and every option that the page lists as an item is one that --help lists.
# Usage: check_man.sh PROGRAM PAGE
set -euo pipefail
program=$1
page=$2
name=$(basename "$page")
fail() { echo "check_man: $*" >&2; exit 1; }

# The options at the head of a line: "  -h, --help   show..." gives -h and --help.
leading_options() {
  awk '{ for (i = 1; i <= NF; ++i) { o = $i; sub(/,$/, "", o)
           if (o == "") continue
           if (o !~ /^--?[a-z][a-z0-9-]*$/) break
           print o } }' | sort -u
}

# The pages are English: the help in English, whatever the locale or a saved choice of language.
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
help=$(env -u LANGUAGE LC_ALL=C LANG=C XDG_CONFIG_HOME="$settings" "$program" --help) ||
  fail "$program --help failed"
# The option lines, and the options in brackets on the usage line ("[--rom FILE]").
in_help=$({ grep -E '^ +-' <<<"$help" | leading_options
  grep -m1 '^usage:' <<<"$help" | grep -oE '\[--?[a-z][a-z0-9-]*' | tr -d '['; } | sort -u)
[ -n "$in_help" ] || fail "no options found in the help of $program"

# The page's items: the line after each .TP, as text (roff's \- is a minus, font changes go).
in_page=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$page" |
  awk 'prev == ".TP" { $1 = ""; print } { prev = $1 }' | sed 's/"//g' | leading_options)

missing=$(comm -23 <(echo "$in_help") <(echo "$in_page"))
[ -z "$missing" ] || fail "$name lacks an item for $(echo $missing) (from $program --help)"
# A program need not list --help in its own help.
stale=$(comm -13 <(printf '%s\n' $in_help --help -h | sort -u) <(echo "$in_page"))
[ -z "$stale" ] || fail "$name lists $(echo $stale), which $program --help does not"
echo "check_man: $name has an item for each of the $(wc -w <<<"$in_help") options of $(basename "$program") --help"
