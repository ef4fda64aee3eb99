#!/usr/bin/env bash
# `make run`: starts the workbench on the example application, in a directory of its own under
# the build directory. File, then E, offers ORDERS (the example's source) as the name. The
# example is copied there only once: what you change in it stays yours from then on.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/example"
[ -e "$build/example/ORDERS.EDT" ] || cp "$here/orders.edt" "$build/example/ORDERS.EDT"
cd "$build/example"
exec "$build/velbrick" ORDERS
