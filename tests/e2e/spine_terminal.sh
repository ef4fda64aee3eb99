#!/usr/bin/env bash
# Keys at a real terminal (tmux): decoded key codes, and the terminal (screen and mode) restored
# on every way out: normal end, Ctrl-C, SIGTERM from outside, and a crash.
set -euo pipefail
build=$1
source "$(dirname "$0")/tmux_common.bash" spine
tty=$(tmux -L "$sock" display-message -p '#{pane_tty}')

# Waits (up to 30 s, the machine may be busy) until the command succeeds.
wait_until() {  # what command...
  local what=$1 i
  shift
  for ((i = 0; i < 600; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  fail "$what; the key log holds: $(cat "$tmp/keys" 2>/dev/null)"
}
log_is_expected() { cmp -s "$tmp/expected" "$tmp/keys"; }
canonical() { stty -F "$tty" -a | grep -qE '(^| )icanon( |$)'; }

# One session: the terminal mode before, the program, its exit status, the mode after. The key
# log holds "ready PID", then exactly one line for each key and line read.
start_session() {
  rm -f "$tmp/keys"
  tmux -L "$sock" send-keys "clear; stty -g > $tmp/before; $build/terminal_session $tmp/keys >/dev/null 2>&1; echo status=\$?; stty -g > $tmp/after; echo session-over" Enter
  wait_until "the session did not start" grep -qsE '^ready [0-9]+$' "$tmp/keys"
  head -n 1 "$tmp/keys" >"$tmp/expected"
}
end_session() {  # expected status pattern
  wait_for '^session-over'
  pane | grep -qE "^status=$1\$" || fail "exit status is not $1"
  cmp -s "$tmp/before" "$tmp/after" || fail "terminal mode not restored (status $1)"
  log_is_expected || fail "the key log is not the keys typed: $(diff "$tmp/expected" "$tmp/keys")"
}
expect_line() {  # the next line of the key log
  printf '%s\n' "$1" >>"$tmp/expected"
  wait_until "the key log does not end in '$1'" log_is_expected
}
key() {  # tmux key name, expected code
  tmux -L "$sock" send-keys "$1"
  expect_line "key $2"
}

start_session
key Up 328
key F1 315
key F12 390
key S-F7 346
key C-Left 371
key C-PageDown 374
key BTab 271
key M-e 274
key Escape 27
key Enter 13
key BSpace 8
# rxvt's Shift-Del is Del, and a key typed right after it is not lost; a terminal that sends
# Meta as the eighth bit gives Alt-D as E4h.
tmux -L "$sock" send-keys -l $'\e[3$x'
echo 'key 339' >>"$tmp/expected"
expect_line 'key 120'
tmux -L "$sock" send-keys -H e4
expect_line 'key 288'
tmux -L "$sock" send-keys -l 'é'
expect_line 'key 130'
# A console line read in between: the terminal's own echo and editing, then keys again. The
# line is typed only once the terminal is in line mode.
key l 108
wait_until "the terminal did not go into line mode" canonical
tmux -L "$sock" send-keys -l 'abX'
tmux -L "$sock" send-keys BSpace
tmux -L "$sock" send-keys -l 'cé'
tmux -L "$sock" send-keys Enter
expect_line $'line abc\x82\\r\\n'
key Down 336
key q 113
end_session 0

start_session
tmux -L "$sock" send-keys C-c
end_session 130

start_session
pid=$(sed -n 's/^ready \([0-9]*\)$/\1/p' "$tmp/keys")
kill -TERM "$pid"
end_session 143

start_session
key k 107
end_session '[1-9][0-9]*'
echo "terminal keys and restore: ok"
