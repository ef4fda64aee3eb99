#!/usr/bin/env bash
# Results for the calling program at a real terminal (tmux at 80x25): a setting shown in its
# field, values typed, a choice changed, F10, and the JSON the run leaves behind; the terminal
# as it was afterwards.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/tmux_common.bash" run
compile_example "$2"

launch "$build/velbrick --run ORDERS.DSP MAIN --output res.json --set ORDER.QTY=5 --set MORE.CATALOGUE=main"
wait_for 'F1 shows help'
keys n
wait_for 'Who places the order'
pane | grep -q 'Quantity:   5 ' || fail "the quantity set from outside is not shown"
keys 'Ann Smith' Tab Tab Tab
wait_for 'to change the highlighted choice'
keys Right
# The pointer bar (BLACK on CYAN) on "( ) medium".
wait_cells 25 7 10 "0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3"
keys F10
wait_for 'No orders have been stored yet'
keys x
wait_for 'F1 shows help'
keys m
wait_for 'Customer Profile'
keys Escape
# Esc and a letter in one read would be Alt and the letter: q goes once the menu is back.
for ((i = 0; i < 600; i++)); do pane | grep -q 'More═' || break; sleep 0.05; done
wait_cells 14 6 20 "0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3 0,3"
keys q
restored 0 "the run"
python3 - "$tmp/res.json" <<'PY' || fail "the results differ: $(cat "$tmp/res.json")"
import json, sys
got = json.load(open(sys.argv[1]))
want = {"command": "", "ended": "finished", "frames": {
    "MAIN": {},
    "ORDER": {"CUSTOMER": "Ann Smith", "QTY": "5", "PRICE": "", "SMALL": "MEDIUM", "NOTES": [],
              "TOTAL": ""},
    "ORDERLIST": {},
    "MORE": {"CATALOGUE": "MAIN"}}}
assert got == want, got
assert list(got["frames"]) == ["MAIN", "ORDER", "ORDERLIST", "MORE"], list(got["frames"])
PY
# A picture drawn from a terminal leaves the terminal alone: not a byte of the screen goes to it.
tmux -L "$sock" pipe-pane -o "cat >> $tmp/bytes"
launch "$build/velbrick --picture ORDERS.DSP ORDER order.svg"
restored 0 "the picture"
tmux -L "$sock" pipe-pane
[ -s "$tmp/order.svg" ] || fail "no picture was drawn"
grep -q 'main-screen-mark' "$tmp/bytes" || fail "the terminal's bytes were not captured"
grep -q $'\e\[?1049h' "$tmp/bytes" && fail "the picture mode took over the terminal"
grep -q 'New order' "$tmp/bytes" && fail "the picture mode drew on the terminal"
echo "run results tmux: passed"
