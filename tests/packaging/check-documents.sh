#!/usr/bin/env bash
# check-documents.sh PACKAGING_DIR CARDCAL VERSION
# The documents the package carries agree with the program: the changelog's newest
# entry is this version, the manual page formats without a warning and names every
# option the program's help lists, and the copyright file is in the machine-readable
# form with a text for each licence it names.
set -euo pipefail
dir="$1" program="$2" version="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }

changed="$(dpkg-parsechangelog -l "$dir/changelog" -S Version)"
[ "$changed" = "$version" ] || fail "changelog's newest entry is $changed, the program is $version"

warnings="$(groff -man -Tutf8 -ww -z "$dir/cardcal.1" 2>&1)"
[ -z "$warnings" ] || fail "cardcal.1: $warnings"
page="$(groff -man -Tascii -P-c -P-b -P-u "$dir/cardcal.1" 2>/dev/null)"
options="$("$program" --help | sed -n '/^Options:/,/^$/p' | grep -oE '(^| )--?[a-z-]*' | tr -d ' ' | sort -u)"
[ -n "$options" ] || fail "no options in cardcal --help"
for option in $options; do
  grep -qe "$option" <<<"$page" || fail "cardcal.1 does not name $option"
done

head -n1 "$dir/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright: no DEP-5 Format line"
grep -q '^Files: \*$' "$dir/copyright" || fail "copyright: no Files: * paragraph"
while read -r licence; do
  # A licence named in a Files paragraph has its text in a paragraph of its own.
  [ "$(grep -cx "License: $licence" "$dir/copyright")" -ge 2 ] ||
    grep -A1 -x "License: $licence" "$dir/copyright" | tail -n1 | grep -q '^ ' ||
    fail "copyright: no text for licence $licence"
done < <(grep '^License: ' "$dir/copyright" | cut -d' ' -f2- | sort -u)
echo "documents of cardcal $version agree with the program"
