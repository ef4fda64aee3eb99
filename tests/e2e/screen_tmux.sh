#!/usr/bin/env bash
# A message box on a real terminal (tmux at 80x25): the box and its text appear where they
# belong, drawn with box characters; C goes on; afterwards the terminal shows what it showed
# before, in the mode it had, with the program's console text written out.
set -euo pipefail
build=$1
source "$(dirname "$0")/tmux_common.bash" screen
# The text from 1-based column col of 1-based row row, n characters (bash counts characters,
# not bytes, in a UTF-8 locale).
text_at() {
  local line
  line=$(pane | sed -n "${2}p")
  echo "${line:$(($1 - 1)):$3}"
}
cell() { text_at "$1" "$2" 1; }

[ "$(tmux -L "$sock" display -p '#{pane_width}x#{pane_height}')" = 80x25 ] ||
  fail "the pane is not 80x25"

tmux -L "$sock" send-keys "cd $tmp; stty -g > before; echo main-screen-mark" Enter
wait_for '^main-screen-mark$'
tmux -L "$sock" send-keys "$build/screen_demo Mem; echo status=\$?; stty -g > after" Enter
wait_for 'Mem: Not enough memory'
# Rows arrive in order, but not necessarily in one piece: the last row means all are there.
wait_for '^╚═+╝$'

[ "$(tmux -L "$sock" display -p '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"
# Position 6: top left corner at column 44, row 3; the text from column 46 on row 5.
[ "$(cell 44 3)" = "┌" ] || fail "no top left corner at column 44, row 3"
[ "$(cell 80 3)" = "┐" ] || fail "no top right corner at column 80, row 3"
[ "$(cell 44 4)" = "│" ] || fail "no left side at column 44, row 4"
[ "$(text_at 46 5 4)" = "Mem:" ] || fail "the message does not start at column 46, row 5"
[ "$(cell 1 1)" = "╔" ] || fail "the program's own double-line box is missing"
[ "$(text_at 3 2 11)" = "Screen test" ] || fail "the program's caption is missing"
bottom=$(pane | grep -n '└' | cut -d: -f1 | head -1)
[ -n "$bottom" ] && [ "$(cell 44 "$bottom")" = "└" ] || fail "no bottom left corner in column 44"

# A smaller terminal shows the top left part; back at full size everything is repainted (the
# terminal itself would leave the columns it cut off blank).
tmux -L "$sock" resize-window -x 60 -y 20
wait_for '^║ +│ Mem: Not enough$'
tmux -L "$sock" resize-window -x 80 -y 25
wait_for '^║ +│ Mem: Not enough memory for this +│$'
wait_for '^╚═+╝$'
[ "$(cell 80 3)" = "┐" ] || fail "the top right corner was not repainted"
[ "$(cell 80 25)" = "╝" ] || fail "the bottom right corner of the screen was not repainted"

tmux -L "$sock" send-keys C
wait_for '^status=[0-9]+$'
pane | grep -qx 'status=0' || fail "the program did not end normally"
[ "$(tmux -L "$sock" display -p '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
[ "$(tmux -L "$sock" display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
pane | grep -qx 'main-screen-mark' || fail "the former content is gone"
pane | grep -qx 'continued' || fail "the console text written meanwhile was lost"
pane | grep -q '[┌│╔]' && fail "box characters left on the main screen"
for ((i = 0; i < 600; i++)); do [ -s "$tmp/after" ] && break; sleep 0.05; done
cmp -s "$tmp/before" "$tmp/after" || fail "the terminal mode was not restored"

# Every other way out restores the terminal too: Ctrl-C, SIGTERM and SIGHUP from outside, and
# a crash (SIGABRT: the sanitizers leave that one to the program). The program is the shell's
# only child.
for case in C-c:130 TERM:143 HUP:129 ABRT:134; do
  way=${case%%:*}
  status=${case##*:}
  tmux -L "$sock" send-keys "clear; rm -f after; echo main-screen-mark" Enter
  wait_for '^main-screen-mark$'
  tmux -L "$sock" send-keys "$build/screen_demo Mem; echo status=\$?; stty -g > after" Enter
  wait_for 'Mem: Not enough memory'
  if [ "$way" = C-c ]; then
    tmux -L "$sock" send-keys C-c
  else
    pid=$(ps -o pid= --ppid "$(tmux -L "$sock" display -p '#{pane_pid}')" | tr -d ' ')
    [ -n "$pid" ] || fail "the program's process is not found"
    kill -"$way" "$pid"
  fi
  wait_for '^status=[0-9]+$'
  pane | grep -qx "status=$status" || fail "the exit status after $way is not $status"
  [ "$(tmux -L "$sock" display -p '#{alternate_on}')" = 0 ] || fail "still on the alternate screen after $way"
  [ "$(tmux -L "$sock" display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden after $way"
  pane | grep -qx 'main-screen-mark' || fail "the former content is gone after $way"
  for ((i = 0; i < 600; i++)); do [ -s "$tmp/after" ] && break; sleep 0.05; done
  cmp -s "$tmp/before" "$tmp/after" || fail "the terminal mode was not restored after $way"
done
echo "ok"
