#!/usr/bin/env bash
# Keys at a real terminal (tmux): decoded key codes, and the terminal (screen and mode) restored
# on every way out: normal end, Ctrl-C, SIGTERM from outside, and a crash.
set -euo pipefail
build=$1
if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: skipped"
  exit 0
fi
sock="vb-spine-$$-$RANDOM"
tmp=$(mktemp -d)
trap 'tmux -L "$sock" kill-server >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT
tmux -L "$sock" -f /dev/null new-session -d -x 100 -y 40 "bash --norc --noprofile"
tmux -L "$sock" set-option -g status off >/dev/null

# Waits (up to 10 s) until the file (the session's key log, or the pane) has a line matching
# the pattern.
wait_for() {  # pattern [file]
  local i
  for ((i = 0; i < 200; i++)); do
    if [ -n "${2:-}" ]; then
      grep -qE "$1" "$2" 2>/dev/null && return 0
    else
      tmux -L "$sock" capture-pane -p -S -200 | grep -qE "$1" && return 0
    fi
    sleep 0.05
  done
  echo "FAIL: no line matching '$1' appeared; the pane shows:"
  tmux -L "$sock" capture-pane -p -S -200
  [ -n "${2:-}" ] && { echo "and the key log:"; cat "$2"; }
  exit 1
}

# One session: the terminal mode before, the program, its exit status, the mode after.
start_session() {
  rm -f "$tmp/keys"
  tmux -L "$sock" send-keys "clear; stty -g > $tmp/before; VB_TERMINAL_SESSION=$tmp/keys $build/tests/test_platform --gtest_filter=TerminalSession.EchoesKeyCodes >/dev/null 2>&1; echo status=\$?; stty -g > $tmp/after; echo session-over" Enter
  wait_for '^ready [0-9]+' "$tmp/keys"
}
end_session() {  # expected status pattern
  wait_for '^session-over'
  tmux -L "$sock" capture-pane -p -S -200 | grep -qE "^status=$1\$" || {
    echo "FAIL: exit status is not $1:"; tmux -L "$sock" capture-pane -p -S -200; exit 1; }
  cmp -s "$tmp/before" "$tmp/after" || { echo "FAIL: terminal mode not restored (status $1)"; exit 1; }
}
key() {  # tmux key name, expected code
  tmux -L "$sock" send-keys "$1"
  wait_for "^key $2\$" "$tmp/keys"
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
tmux -L "$sock" send-keys -l 'é'
wait_for '^key 130$' "$tmp/keys"
# A console line read in between: the terminal's own echo and editing, then keys again.
key l 108
tmux -L "$sock" send-keys -l 'abX'
tmux -L "$sock" send-keys BSpace
tmux -L "$sock" send-keys -l 'cé'
tmux -L "$sock" send-keys Enter
wait_for $'^line abc\x82\\\\r\\\\n$' "$tmp/keys"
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
tmux -L "$sock" send-keys k
end_session '[1-9][0-9]*'
echo "terminal keys and restore: ok"
