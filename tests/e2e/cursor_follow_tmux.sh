#!/usr/bin/env bash
# VB_CURSOR=follow at a real terminal (tmux at 80x25): the terminal's cursor stands at the
# current field after every move, on the pointer bar's first cell where the system hides the
# cursor (menus, choices), at the editing position in fields that are typed into and at the top
# left of the text of a frame without fields; without
# it the hidden cursor stays where the drawing left it.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/tmux_common.bash" run
compile_example "$2"

cursor() { tmux -L "$sock" display -p '#{cursor_x},#{cursor_y}'; }
# Waits until the cursor (0-based column,row) is at $1, after $2.
cursor_at() {
  local i
  for ((i = 0; i < 600; i++)); do
    [ "$(cursor)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "the cursor is at $(cursor), not $1, after $2"
}

launch "VB_CURSOR=follow $build/velbrick --run ORDERS.DSP MAIN"
wait_for 'F1 shows help'
# The menu: "New order" at column 14, row 6 of the screen (1-based), then each line below.
cursor_at 13,5 "the start"
[ "$(tmux -L "$sock" display -p '#{cursor_flag}')" = 0 ] || fail "the menu's cursor is not hidden"
keys Down
cursor_at 13,6 "Down"
keys Down
cursor_at 13,7 "Down twice"
keys Up
cursor_at 13,6 "Up"
# A frame that waits for any key has no field: the cursor stands at the top left of its text
# (the window from column 5, row 4 with its box).
keys Enter
wait_for 'No orders have been stored yet'
cursor_at 5,4 "the order list"
keys x
wait_for 'Enter selects the highlighted choice'
cursor_at 13,5 "back in the menu"
# The order form: the customer field's editing position moves with the typing.
keys n
wait_for 'Who places the order'
cursor_at 13,4 "the order form"
keys Ann
cursor_at 16,4 "typing"
keys Tab Tab Tab
wait_for 'to change the highlighted choice'
cursor_at 13,6 "Tab into the size group"
keys Right
cursor_at 24,6 "Right in the group"
keys Right
cursor_at 36,6 "Right again"
keys Escape
for ((i = 0; i < 600; i++)); do pane | grep -q 'Customer:' || break; sleep 0.05; done
cursor_at 13,5 "Esc back to the menu"
keys q
restored 0 "the run"

# Without the setting the hidden cursor is not moved to the field.
launch "$build/velbrick --run ORDERS.DSP MAIN"
wait_for 'Enter selects the highlighted choice'
keys Down
# Once the pointer bar (BLACK on CYAN) stands on "List the orders", the screen is flushed.
wait_cells 14 7 20 "$(printf '0,3 %.0s' {1..19})0,3"
[ "$(cursor)" = 13,6 ] && fail "the cursor follows the focus without VB_CURSOR=follow"
keys q
restored 0 "the run without VB_CURSOR"
echo "cursor follow tmux: passed"
