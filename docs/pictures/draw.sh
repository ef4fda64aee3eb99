#!/usr/bin/env bash
# Draws the picture of the example's main menu that the README shows, docs/pictures/main.svg,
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
VB_SCREEN= "$build/velbrick" --picture ORDERS.DSP MAIN "$here/main.svg" </dev/null
