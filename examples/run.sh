#!/usr/bin/env bash
# `make run`: starts the workbench on the example application, in a directory of its own under
# the build directory. File, then E, offers ORDERS (the example's source) as the name.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/example"
cp "$here/orders.edt" "$build/example/ORDERS.EDT"
cd "$build/example"
exec "$build/velbrick" ORDERS
