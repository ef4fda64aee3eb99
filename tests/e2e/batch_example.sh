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
echo "batch example: passed"
