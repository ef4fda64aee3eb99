#!/usr/bin/env bash
# The example application compiles without an error, every frame stored.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"
src=$2

cp "$src/examples/orders.edt" ORDERS.EDT
run "" ORDERS ORDERS /C
expect_status 0
expect_out "$(progress MAIN ORDERS.DSP)" "$(progress ORDER ORDERS.DSP)" \
  "$(progress ORDERLIST ORDERS.DSP)" "$(progress MAINHELP ORDERS.DSP)" \
  "$(progress ORDERHELP ORDERS.DSP)" "$(progress MORE ORDERS.DSP)" \
  "$(progress CUSTOMER ORDERS.DSP)" "$(progress CREDITHELP ORDERS.DSP)" \
  "$(progress CREDITMORE ORDERS.DSP)" "$(progress CATALOGUE ORDERS.DSP)" \
  "$(progress ABOUT ORDERS.DSP)"
[ ! -s err ] || fail "the example reported: $(cat err)"
# The README's command for the example, run from the top of a tree like the source tree: the
# example compiles, and the application ends at F2 pressed twice (status 1).
readme=$(grep -E '^    .*velbrick .*--run' "$src/README.md") || fail "no example command in the README"
mkdir -p tree/build tree/examples
ln -s "$prog" tree/build/velbrick
cp "$src/examples/orders.edt" tree/examples/
set +e
(cd tree && printf '\0<\0<' | bash -c "$readme" >out 2>err)
status=$?
set -e
[ "$status" = 1 ] && [ -s tree/build/ORDERS.DSP ] ||
  fail "the README's example command ended with status $status: $(cat tree/err)"
echo "batch example: passed"
