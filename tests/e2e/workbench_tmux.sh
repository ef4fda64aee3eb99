#!/usr/bin/env bash
# The workbench on a real terminal (tmux at 80x25): a whole working session on the example
# (open, edit a frame, compile it with an error, see the error box, fix it, store it, show it,
# list the frames, delete one, compact, run the application, leave), the menu's colours cell by
# cell, and the terminal as it was after X, F2 twice and SIGTERM.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$2
source "$(dirname "$0")/tmux_common.bash"

cp "$src/examples/orders.edt" "$tmp/ORDERS.EDT"
tr -d '\r' <"$tmp/ORDERS.EDT" >"$tmp/original.edt"
wb="$build/velbrick ORDERS"

menu() { wait_for '║ Velbrick workbench'; }
# A name typed into a question (the offered one blanked first with Alt-D); without one, the
# offered name is taken.
name() {
  wait_for "$1"
  if [ -n "$2" ]; then keys M-d "$2" Enter; else keys Enter; fi
}

launch "$wb"
wait_for 'Press any key to begin'
keys Enter
menu
# The pointer bar (BLACK on CYAN) on File; Edit below in LIGHTGREY on BLUE, its selector letter
# emphasised in BRIGHTWHITE.
wait_cells 6 4 12 "$(same 0,3 12)"
wait_cells 6 5 12 "15,1 $(same 7,1 11)"

# The source, then the whole source compiled into a display file created on the way.
keys F E
name 'Display source file' ''
menu
keys C E
name 'Display file \(.DSP\)' ''
wait_for 'Create it\?'
keys y
menu

# ORDERLIST with a line that is no command: the try-out shows the error box; not saved.
keys E S
name 'Frame name:' ORDERLIST
wait_for 'TEXT SIZE'
keys Down Down B O G U S Enter F10
wait_for 'Try it out\?'
keys y
wait_for 'unrecognized command'
keys c
wait_for 'edited text to its file\?'
keys n
menu

# Fixed: the line deleted again, the frame tried out, the source saved; compiled and stored.
keys E S
name 'Frame name:' ORDERLIST
wait_for 'TEXT SIZE'
keys Down Down M-d F10
wait_for 'Try it out\?'
keys y
wait_for 'No orders have been stored yet'
keys Space
wait_for 'edited text to its file\?'
keys y
menu
keys C C
wait_for 'Store it in the display file\?'
keys y
menu

# Shown from the display file, listed, MORE deleted, the file compacted.
keys D S
name 'Frame name:' ORDERLIST
wait_for 'Orders so far'
keys Space
menu
keys D L
wait_for 'Stored frames'
wait_for 'ORDERLIST'
keys Escape
menu
keys F F
name 'Frame name:' MORE
menu
keys F C
menu

# The application from MAIN; Q quits it, Esc at the question after it goes back.
keys R
name 'Entry frame:' MAIN
wait_for 'Main menu'
keys q
wait_for 'the run has'
keys Escape
menu
keys X
restored 0 "X"

diff <(tr -d '\r' <"$tmp/ORDERS.EDT") "$tmp/original.edt" >/dev/null ||
  fail "the saved source is not the source that was read"
# Is the frame stored? (velbrick --run answers 2 when it is not.)
stored() {
  local s=0
  (cd "$tmp" && printf x | "$build/velbrick" --run ORDERS.DSP "$1" >/dev/null 2>&1) || s=$?
  [ "$s" != 2 ]
}
stored MORE && fail "MORE is still stored"
stored ORDERLIST || fail "ORDERLIST is not stored"

# F2 twice ends the workbench at once with status 1; SIGTERM with 143.
launch "$wb"
wait_for 'Press any key to begin'
keys Enter
menu
keys F2
wait_for 'Press the F2 key again'
keys F2
restored 1 "F2 twice"
launch "$wb"
wait_for 'Press any key to begin'
keys Enter
menu
kill -TERM "$(program_pid)"
restored 143 "SIGTERM"
# Names beyond ASCII: the one offered from the command line is shown as written and opens the
# host's UTF-8 file; a typed one names the host's file too.
cp "$tmp/ORDERS.EDT" "$tmp/café.EDT"
launch "$build/velbrick café"
wait_for 'Press any key to begin'
keys Enter
menu
keys F E
wait_for 'Display source file'
pane | grep -q 'café' || fail "the offered name is not shown as written"
keys Enter
menu
keys C E
name 'Display file \(.DSP\)' 'crème'
wait_for 'Create it\?'
keys y
menu
keys X
restored 0 "X after names beyond ASCII"
[ -s "$tmp/crème.DSP" ] || fail "the typed display file name did not name the host's file"
echo "workbench tmux: passed"
