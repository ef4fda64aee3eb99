#!/usr/bin/env bash
# The example application under `velbrick --run` on a real terminal (tmux at 80x25): the
# pointer bar and the selector emphasis cell by cell, a radio group moving its selection, and
# the terminal as it was after every way out (the run's end, F2 twice, Ctrl-C, SIGTERM).
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/tmux_common.bash" run
compile_example "$2"

start() {
  launch "$build/velbrick --run ORDERS.DSP MAIN"
  # The prompt on the status line is written after the frame.
  wait_for 'Enter selects the highlighted choice'
}
# The menu: the pointer bar (BLACK on CYAN) on "New order", the other lines LIGHTGREY on BLUE
# with their selector letter BRIGHTWHITE.
start
[ "$(alternate=$(tmux -L "$sock" display -p '#{alternate_on}'); echo "$alternate")" = 1 ] ||
  fail "not on the alternate screen"
wait_cells 14 6 20 "$(same 0,3 20)"
[ "$(cells 14 7 6)" = "15,1 7,1 7,1 7,1 7,1 7,1" ] || fail "the selector L is not emphasised: $(cells 14 7 6)"
[ "$(cells 10 6 1)" = "14,1" ] || fail "the border is not YELLOW on BLUE: $(cells 10 6 1)"
# Down: the bar moves to "List the orders"; "New order" gets its normal look back.
tmux -L "$sock" send-keys Down
wait_cells 14 7 20 "$(same 0,3 20)"
[ "$(cells 14 6 4)" = "15,1 7,1 7,1 7,1" ] || fail "New order did not get its look back: $(cells 14 6 4)"

# The order's size group: Tab into it puts the bar on the selected choice; Right moves the
# selection; leaving the group shows the new selection in SELECTEDTEXT (LIGHTMAGENTA on BLUE).
tmux -L "$sock" send-keys n
wait_for 'Who places the order'
tmux -L "$sock" send-keys ACME Tab Tab Tab
wait_for 'to change the highlighted choice'
wait_cells 14 7 9 "$(same 0,3 9)"                 # ( ) small
tmux -L "$sock" send-keys Right
wait_cells 25 7 10 "$(same 0,3 10)"               # ( ) medium
[ "$(cells 14 7 9)" = "$(same 7,1 9)" ] || fail "small is still shown selected: $(cells 14 7 9)"
tmux -L "$sock" send-keys Up
wait_for 'The price of one piece'
wait_cells 25 7 10 "$(same 13,1 10)"
[ "$(cells 37 7 9)" = "$(same 7,1 9)" ] || fail "large is shown selected: $(cells 37 7 9)"

# Esc back to the menu, Quit: the run ends with status 0.
tmux -L "$sock" send-keys Escape
wait_for 'F1 shows help'
tmux -L "$sock" send-keys q
restored 0 "Quit"

# F10 on the menu of choices ends the run: it has no next frame.
start
tmux -L "$sock" send-keys m
wait_for 'Customer Profile'
tmux -L "$sock" send-keys F10
restored 0 "F10"

# The exit key: once asks, another key goes back; twice ends with status 1.
start
tmux -L "$sock" send-keys F2
wait_for 'Press the F2 key again'
tmux -L "$sock" send-keys x
wait_cells 14 6 20 "$(same 0,3 20)"
tmux -L "$sock" send-keys F2
wait_for 'Press the F2 key again'
tmux -L "$sock" send-keys F2
restored 1 "F2 twice"

# Ctrl-C and SIGTERM in the middle of a form.
for case in C-c:130 TERM:143; do
  way=${case%%:*}
  start
  tmux -L "$sock" send-keys n
  wait_for 'Who places the order'
  if [ "$way" = C-c ]; then
    tmux -L "$sock" send-keys C-c
  else
    pid=$(program_pid)
    [ -n "$pid" ] || fail "the program's process is not found"
    kill -"$way" "$pid"
  fi
  restored "${case##*:}" "$way"
done
# A file that cannot be run is named on standard error; the terminal is left alone, so the
# text before it stays on the main screen and the terminal mode is as it was.
launch "$build/velbrick --run NOSUCH.DSP MAIN"
wait_for 'NOSUCH.DSP cannot be opened'
restored 2 "a missing file"

# A terminal smaller than the screen (60x20) may hide or cut a message window: its text goes to
# standard error as well. The quantity's "-0" is out of range when the field is left.
tmux -L "$sock" resize-window -x 60 -y 20
launch "$build/velbrick --run ORDERS.DSP MAIN 2>err.txt"
wait_for 'Terminal 60x20'
keys n
wait_for 'Customer:'
keys Tab -
keys Tab
for ((i = 0; i < 600; i++)); do grep -q 'Entry out of range' "$tmp/err.txt" 2>/dev/null && break; sleep 0.05; done
grep -qF 'Entry out of range.  Press <Enter> to continue.' "$tmp/err.txt" ||
  fail "the message window at 60x20 did not reach standard error: $(cat "$tmp/err.txt")"
keys Enter
keys Escape
wait_for 'Main menu'
keys q
wait_for '^status=[0-9]+$'
tmux -L "$sock" resize-window -x 80 -y 25
echo "run tmux: passed"
