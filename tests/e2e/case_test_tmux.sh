#!/usr/bin/env bash
# `velbrick --test` started at a real terminal (tmux at 80x25): the cases run without it, so
# their lines appear on the main screen and the terminal is left as it was found.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/tmux_common.bash" run
compile_example "$2"
cp "$2/examples/orders.cases" "$tmp/orders.cases"
cp -r "$2/examples/orders.cases.d" "$tmp/orders.cases.d"

launch "$build/velbrick --test ORDERS.DSP orders.cases"
wait_for '^6 passed, 0 failed$'
restored 0 "the cases"
pane | grep -qx 'ok order-finished' || fail "the case lines are not on the main screen"
echo "case_test_tmux: ok"
