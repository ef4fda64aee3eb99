#!/usr/bin/env bash
# `make run`: compiles the example application in a directory of its own under the build
# directory and shows the progress lines. (The interactive workbench is not built yet.)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/example"
cp "$here/orders.edt" "$build/example/ORDERS.EDT"
cd "$build/example"
exec "$build/velbrick" ORDERS ORDERS /C </dev/null
