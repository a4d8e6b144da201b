#!/usr/bin/env bash
# Installs the build given as $1 into a temporary root's /usr and checks that every
# file a desktop needs is where the XDG specifications look for it, and valid; and
# that the package's maintainer scripts (in $2) put the font aliases in force there.
set -euo pipefail
build="$1"
packaging="$2"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
prefix="$root/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
expected=(
  bin/cardcal
  bin/cardcal-export
  libexec/cardcal/cardcal-export-pages
  share/applications/cardcal.desktop
  share/mime/packages/cardcal.xml
  share/icons/hicolor/scalable/apps/cardcal.svg
  share/man/man1/cardcal-export.1.gz
  share/man/man1/cardcal.1.gz
  share/doc/cardcal/changelog.gz
  share/doc/cardcal/copyright
  share/fontconfig/conf.avail/65-cardcal-japanese-faces.conf
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/cardcal.png")
done
for file in "${expected[@]}"; do
  [ -s "$prefix/$file" ] || fail "$file is missing or empty"
done
actual="$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)"
wanted="$(printf '%s\n' "${expected[@]}" | sort)"
[ "$actual" = "$wanted" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$wanted") <(echo "$actual"))"
[ -x "$prefix/bin/cardcal" ] && [ -x "$prefix/bin/cardcal-export" ] || fail "programs not executable"
# The installed tool finds the page runner it hands its commands to.
"$prefix/bin/cardcal-export" holidays --year 2027 | grep -q $'^2027-01-01\t' \
  || fail "the installed cardcal-export does not run its commands"

# Each PNG holds the size its folder names (the width and height words of its header).
for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/cardcal.png"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
  read -r width height < <(od -An -j16 -N8 --endian=big -tu4 "$png")
  [ "$width $height" = "$size $size" ] || fail "$png is $width x $height"
done

desktop-file-validate "$prefix/share/applications/cardcal.desktop"
# The file type compiles into a MIME database without a complaint.
out="$(update-mime-database -V "$prefix/share/mime" 2>&1)"
if grep -qiE 'warning|error|unknown' <<<"$out"; then fail "update-mime-database: $out"; fi
grep -qx 'application/x-cardcal:\*\.kcrd' <(cut -d: -f2- "$prefix/share/mime/globs2") ||
  fail "no glob for *.kcrd"
zcat "$prefix/share/man/man1/cardcal-export.1.gz" | grep -q '^\.SH EXIT STATUS' ||
  fail "manual page without exit status"
zcat "$prefix/share/man/man1/cardcal.1.gz" | grep -q '^\.SH EXIT STATUS' ||
  fail "cardcal manual page without exit status"
xmllint --noout "$prefix/share/fontconfig/conf.avail/65-cardcal-japanese-faces.conf"

# Installed, the aliases are linked where fontconfig reads them, to the installed
# file; removed, the link goes; an entry the administrator made is kept.
link="$root/etc/fonts/conf.d/65-cardcal-japanese-faces.conf"
DPKG_ROOT="$root" sh "$packaging/postinst" configure
[ "$(readlink -f "$link")" = "$(readlink -f "$prefix/share/fontconfig/conf.avail/65-cardcal-japanese-faces.conf")" ] ||
  fail "postinst did not link the font aliases: $(ls -l "$link" 2>&1)"
DPKG_ROOT="$root" sh "$packaging/postinst" configure 1.0 # an upgrade keeps the link
[ -L "$link" ] || fail "postinst of an upgrade lost the link"
DPKG_ROOT="$root" sh "$packaging/postrm" upgrade
[ -L "$link" ] || fail "postrm of an upgrade removed the link"
DPKG_ROOT="$root" sh "$packaging/postrm" remove
[ ! -e "$link" ] && [ ! -L "$link" ] || fail "postrm left the link"
: >"$link" # the administrator's own, empty entry turns the aliases off
DPKG_ROOT="$root" sh "$packaging/postinst" configure
[ -f "$link" ] && [ ! -L "$link" ] && [ ! -s "$link" ] || fail "postinst replaced the administrator's entry"
DPKG_ROOT="$root" sh "$packaging/postrm" purge
[ -f "$link" ] || fail "postrm removed the administrator's entry"
echo "installed ${#expected[@]} files"
