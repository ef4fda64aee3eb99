#!/usr/bin/env bash
# The example application under `velbrick --run` on a real terminal (tmux at 80x25): the
# pointer bar and the selector emphasis cell by cell, a radio group moving its selection, and
# the terminal as it was after every way out (the run's end, F2 twice, Ctrl-C, SIGTERM).
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/tmux_common.bash" run
compile_example "$2"

# The colours ("fg,bg" in PC numbers) of n cells from column col of row row.
cells() { tmux -L "$sock" capture-pane -p -e | "$build/pane_cells" "$1" "$2" "$3"; }
# n times the same colours.
same() { local i out=""; for ((i = 0; i < $2; i++)); do out+="${out:+ }$1"; done; echo "$out"; }
# Waits until the cells have the colours wanted, then checks them once more.
wait_cells() {
  local i
  for ((i = 0; i < 600; i++)); do
    [ "$(cells "$1" "$2" "$3")" = "$4" ] && return 0
    sleep 0.05
  done
  fail "cells $1..$(($1 + $3 - 1)) of row $2 are '$(cells "$1" "$2" "$3")', not '$4'"
}
start() {
  tmux -L "$sock" send-keys "clear; cd $tmp; rm -f after; stty -g > before; echo main-screen-mark" Enter
  wait_for '^main-screen-mark$'
  tmux -L "$sock" send-keys "$build/velbrick --run ORDERS.DSP MAIN; echo status=\$?; stty -g > after" Enter
  # The prompt on the status line is written after the frame.
  wait_for 'Enter selects the highlighted choice'
}
restored() {
  wait_for '^status=[0-9]+$'
  pane | grep -qx "status=$1" || fail "the exit status after $2 is not $1"
  [ "$(tmux -L "$sock" display -p '#{alternate_on}')" = 0 ] || fail "still on the alternate screen after $2"
  [ "$(tmux -L "$sock" display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden after $2"
  pane | grep -qx 'main-screen-mark' || fail "the former content is gone after $2"
  pane | grep -q '[┌│╔]' && fail "box characters left on the main screen after $2"
  local i
  for ((i = 0; i < 600; i++)); do [ -s "$tmp/after" ] && break; sleep 0.05; done
  cmp -s "$tmp/before" "$tmp/after" || fail "the terminal mode was not restored after $2"
}

[ "$(tmux -L "$sock" display -p '#{pane_width}x#{pane_height}')" = 80x25 ] || fail "the pane is not 80x25"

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
    pid=$(ps -o pid= --ppid "$(tmux -L "$sock" display -p '#{pane_pid}')" | tr -d ' ')
    [ -n "$pid" ] || fail "the program's process is not found"
    kill -"$way" "$pid"
  fi
  restored "${case##*:}" "$way"
done
# A file that cannot be run is named on standard error; the terminal is left alone, so the
# text before it stays on the main screen and the terminal mode is as it was.
tmux -L "$sock" send-keys "clear; rm -f after; stty -g > before; echo main-screen-mark" Enter
wait_for '^main-screen-mark$'
tmux -L "$sock" send-keys "$build/velbrick --run NOSUCH.DSP MAIN; echo status=\$?; stty -g > after" Enter
wait_for 'NOSUCH.DSP cannot be opened'
restored 2 "a missing file"
echo "run tmux: passed"
