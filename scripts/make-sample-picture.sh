#!/bin/sh
# Builds the small drawing program beside this script in a temporary directory
# and redraws resources/sample-picture.png, the picture of the sample card.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../resources/sample-picture.png"}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck disable=SC2046
g++ -std=c++20 -O1 -fPIC -o "$tmp/make-sample-picture" "$here/make-sample-picture.cpp" \
    $(pkg-config --cflags --libs Qt6Gui)
"$tmp/make-sample-picture" "$out"
echo "wrote $out"
