#!/usr/bin/env bash
# The mouse at a real terminal (tmux at 80x25), with clicks and wheel turns sent as the SGR
# reports a terminal sends: a click on a menu line follows it, a click on a field makes it
# current, a click on a choice chooses it as Enter does, the wheel scrolls a frame taller than
# the screen and a text without fields; the terminal's mouse reporting is on while the program
# runs and off after every way out; VB_MOUSE=off leaves it off.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/tmux_common.bash" run
compile_example "$2"

# click COL ROW and wheel up|down COL ROW (screen cells from 1), as the terminal reports them.
click() { keys -l $'\e'"[<0;$1;$2M"$'\e'"[<0;$1;$2m"; }
wheel() { keys -l $'\e'"[<$([ "$1" = down ] && echo 65 || echo 64);$2;$3M"; }
mouse_flags() { tmux -L "$sock" display -p '#{mouse_standard_flag}#{mouse_sgr_flag}'; }
lacks_line() {
  local i
  for ((i = 0; i < 600; i++)); do
    pane | grep -qE -- "$1" || return 0
    sleep 0.05
  done
  fail "the line matching '$1' is still there"
}
bar() { printf '0,3 %.0s' $(seq 2 "$1"); echo 0,3; }

launch "$build/velbrick --run ORDERS.DSP MAIN --output res.json"
wait_for 'F1 shows help'
[ "$(mouse_flags)" = 11 ] || fail "mouse reports in the SGR form are not on: $(mouse_flags)"
# A click on "List the orders" (columns 14 to 33 of row 7) follows it, as Enter would.
click 20 7
wait_for 'No orders have been stored yet'
# The list waits for any key: a click is one too.
click 40 12
wait_for 'F1 shows help'
# A click outside every field changes nothing; one on "New order" opens the order form.
click 60 15
click 2 2
click 15 6
wait_for 'Who places the order'
# The quantity field (columns 14 to 16 of row 6) becomes current.
click 15 6
wait_for 'How many pieces'
wait_cells 14 6 3 "$(bar 3)"
# A click on "( ) large" chooses it as Enter would: the choice is selected and the pointer
# goes on past the group.
click 40 7
wait_for 'Notes'
wait_cells 37 7 9 "$(printf '13,1 %.0s' {1..8})13,1"
[ "$(cells 14 7 9)" = "$(printf '7,1 %.0s' {1..8})7,1" ] || fail "small is still selected: $(cells 14 7 9)"
# The notes' text (three rows from row 8, columns 14 on): five lines typed leave the last
# three in view; the wheel moves three lines up and the text follows; a click puts the cursor
# on a character; a click outside leaves the editor for the field clicked.
keys a Enter b Enter c Enter d Enter e
wait_for '│Notes: +c +│'
wheel up 20 8
wait_for '│Notes: +b +│'
click 14 9
keys X
wait_for '│ +X +│'
# Back to the customer field, typed into, then F10.
click 14 5
wait_for 'Who places the order'
keys Zed
# Clicked into from another field, the notes' editor starts with its cursor on the cell
# clicked: the second character of the third row.
click 15 10
keys Y
wait_for '│ +dY +│'
keys F10
wait_for 'No orders have been stored yet'
keys x
wait_for 'F1 shows help'

# The catalogue, taller than the screen: the wheel scrolls its view three lines and back; the
# heading lines stay.
click 15 8
wait_for 'Customer Profile'
click 33 8
wait_for 'Bolts, steel, M6'
wait_cells 32 4 3 "$(bar 3)"
wheel down 20 10
lacks_line '║ +1  Bolts, steel, M6'
pane | sed -n 4p | grep -qE '║ +4  Nuts, M8' || fail "the view did not move three lines: $(pane | sed -n 4p)"
pane | sed -n 2p | grep -q "No. Item" || fail "the heading scrolled away"
# The field that went out of view gave its place to the first one in view.
wait_cells 32 4 3 "$(bar 3)"
wheel up 20 10
wait_for '║ +1  Bolts, steel, M6'
keys Escape
wait_for 'Customer Profile'
# About: a text without fields scrolls under the wheel.
click 33 10
wait_for 'Orders keeps the orders'
wheel down 30 10
lacks_line 'Orders keeps the orders'
wheel up 30 10
wait_for 'Orders keeps the orders'
keys Enter
wait_for 'F1 shows help'
keys q
restored 0 "the run"
[ "$(mouse_flags)" = 00 ] || fail "mouse reporting is still on after the run: $(mouse_flags)"
grep -q '"SMALL": "LARGE"' "$tmp/res.json" || fail "the clicked choice is not in the results: $(cat "$tmp/res.json")"
grep -q '"NOTES": \["a", "b", "X", "dY", "e"\]' "$tmp/res.json" ||
  fail "the notes are not as edited with the mouse: $(cat "$tmp/res.json")"
grep -q '"CUSTOMER": "Zed"' "$tmp/res.json" || fail "the clicked field was not typed into: $(cat "$tmp/res.json")"

# Every way out switches mouse reporting off: F2 twice and SIGTERM.
launch "$build/velbrick --run ORDERS.DSP MAIN"
wait_for 'F1 shows help'
keys F2
wait_for 'Press the F2 key again'
keys F2
restored 1 "F2 twice"
[ "$(mouse_flags)" = 00 ] || fail "mouse reporting is still on after F2 twice"
launch "$build/velbrick --run ORDERS.DSP MAIN"
wait_for 'F1 shows help'
kill -TERM "$(program_pid)"
restored 143 "SIGTERM"
[ "$(mouse_flags)" = 00 ] || fail "mouse reporting is still on after SIGTERM"

# VB_MOUSE=off: the terminal is not asked for mouse reports.
launch "VB_MOUSE=off $build/velbrick --run ORDERS.DSP MAIN"
wait_for 'F1 shows help'
[ "$(mouse_flags)" = 00 ] || fail "mouse reports are on under VB_MOUSE=off"
keys q
restored 0 "the run without the mouse"
echo "mouse tmux: passed"
