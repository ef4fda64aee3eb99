#!/usr/bin/env bash
# Draws the pictures of the example's frames that the README shows: docs/pictures/FRAME.svg,
# made by `velbrick --picture` at the standard 80x25 screen. Run from anywhere with the build
# directory: docs/pictures/draw.sh build
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/../../examples/orders.edt" "$work/ORDERS.EDT"
cd "$work"
"$build/velbrick" ORDERS ORDERS /C </dev/null >/dev/null
for frame in MAIN ORDER; do
  VB_SCREEN= "$build/velbrick" --picture ORDERS.DSP "$frame" "$here/$(echo "$frame" | tr A-Z a-z).svg" </dev/null
done
