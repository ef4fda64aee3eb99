#!/usr/bin/env bash
# Batch compilation at a terminal (tmux) smaller than the screen: the names asked after a line
# that says what for; a compile error shown in the part of the screen that fits, with a notice
# of the size needed, waiting for a key; afterwards the diagnostic is on standard error, in a
# file or on the terminal, and the terminal is back as it was.
set -euo pipefail
build=$1
source "$(dirname "$0")/tmux_common.bash" batch
tmux -L "$sock" resize-window -x 60 -y 20
# Wrapped lines joined, so that a long line reads as one.
pane() { tmux -L "$sock" capture-pane -pJ; }
keys() { tmux -L "$sock" send-keys "$@"; }

printf '%s\r\n' ':BAD' '====================' 'BOGUS' '--------------------' 'text' ':GOOD' \
  '--------------------' 'fine' >"$tmp/BAD.EDT"
keys "cd $tmp; clear" Enter

# No names: a line says what is asked, then the questions; no answer is a failure.
keys "$build/velbrick /C; echo status=\$?" Enter
wait_for '^EdtName:'
pane | grep -q 'velbrick --help lists the command forms' || fail "no line before the questions"
keys Enter
wait_for '^status=2$'

# A missing source at a terminal: named with the reason, and a new one is offered there (it is
# not offered without a terminal); n, then no name, ends the run with status 2.
keys "clear; $build/velbrick NOSUCH /C; echo status=\$?" Enter
wait_for '^CreateQ:'
pane | grep -q 'NOSUCH.EDT: not found' || fail "the missing source is not named: $(pane)"
keys n Enter
wait_for 'EdtName:'
keys Enter
wait_for '^status=2$'

# A compile error: the box in the part of the screen that fits and the notice on the last row.
keys "clear; $build/velbrick BAD BAD /C 2>err.txt; echo status=\$?" Enter
wait_for '^Terminal 60x20; make it at least 80x25\.'
[ "$(tmux -L "$sock" display -p '#{alternate_on}')" = 1 ] || fail "the screen is not shown"
keys x
wait_for '^status=2$'
[ "$(tmux -L "$sock" display -p '#{alternate_on}')" = 0 ] || fail "the terminal was not given back"
grep -qx 'BAD.EDT:3: error: Frame: BAD,   Line: 3.BOGUS : unrecognized command' "$tmp/err.txt" ||
  fail "the diagnostic is not in the file: $(cat "$tmp/err.txt")"
pane | grep -q 'GOOD added to BAD.DSP.' || fail "the progress lines are not on the terminal"

# Standard error on the terminal: the diagnostic and the box's lines are written out once the
# terminal is back.
keys "clear; $build/velbrick BAD BAD /C; echo status=\$?" Enter
wait_for '^Terminal 60x20'
keys x
wait_for '^status=2$'
pane | grep -q '^BAD.EDT:3: error: Frame: BAD,   Line: 3.BOGUS : unrecognized command' ||
  fail "the diagnostic is not on the terminal afterwards"
pane | grep -q '^Frame: BAD,   Line: 3.BOGUS :' || fail "the box's lines are not on the terminal afterwards"

# A name typed with a character beyond ASCII names the host's file, written in UTF-8.
cp "$tmp/BAD.EDT" "$tmp/café.EDT"
keys "clear; $build/velbrick /C 2>err.txt; echo status=\$?" Enter
wait_for '^EdtName:'
keys -l 'café'
keys Enter
wait_for '^DspName:'
keys -l 'café'
keys Enter
wait_for '^Terminal 60x20'
keys x
wait_for '^status=2$'
[ -s "$tmp/café.DSP" ] || fail "the typed name did not name the host's file: $(cat "$tmp/err.txt")"

echo "batch at a small terminal: all passed"
