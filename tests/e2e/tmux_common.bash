# Shared by the terminal tests: a tmux server of their own at 80x25, waits that allow for a busy
# machine, the colours of screen cells, and the checks that the terminal is as it was found.
# The sourcing script sets build (the build directory) first; it runs from a scratch directory
# $tmp. Without tmux the script reports a skip (exit status 77, ctest's SKIP_RETURN_CODE).
if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: skipped"
  exit 77
fi
export LC_ALL=C.UTF-8
sock="vb-$$-$RANDOM"
tmp=$(mktemp -d)
sockfile="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"
trap 'tmux -L "$sock" kill-server >/dev/null 2>&1 || true; rm -rf "$tmp" "$sockfile"' EXIT
# A kill that leaves no time for the trap (a test timeout) must not leave the server behind.
(setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done
  tmux -L "$2" kill-server; rm -f "$3"' _ $$ "$sock" "$sockfile" </dev/null >/dev/null 2>&1 &)
echo "set -g status off" >"$tmp/tmux.conf"
tmux -L "$sock" -f "$tmp/tmux.conf" new-session -d -x 80 -y 25 "bash --norc --noprofile"

pane() { tmux -L "$sock" capture-pane -p; }
keys() { tmux -L "$sock" send-keys "$@"; }
fail() {
  echo "FAIL: $1; the pane shows:"
  pane
  exit 1
}
# Waits (up to 30 s) until the pane has a line matching the pattern.
wait_for() {
  local i
  for ((i = 0; i < 600; i++)); do
    pane | grep -qE -- "$1" && return 0
    sleep 0.05
  done
  fail "no line matching '$1' appeared"
}
# The colours ("fg,bg" in PC numbers) of n cells from column col of row row.
cells() { tmux -L "$sock" capture-pane -p -e | "$build/pane_cells" "$1" "$2" "$3"; }
# n times the same colours.
same() { local i out=""; for ((i = 0; i < $2; i++)); do out+="${out:+ }$1"; done; echo "$out"; }
# Waits until the cells have the colours wanted.
wait_cells() {
  local i
  for ((i = 0; i < 600; i++)); do
    [ "$(cells "$1" "$2" "$3")" = "$4" ] && return 0
    sleep 0.05
  done
  fail "cells $1..$(($1 + $3 - 1)) of row $2 are '$(cells "$1" "$2" "$3")', not '$4'"
}
# Runs a command line in the pane after a mark on the main screen and the terminal mode noted;
# the exit status and the mode afterwards are noted too.
launch() {
  keys "clear; cd $tmp; rm -f after; stty -g > before; echo main-screen-mark" Enter
  wait_for '^main-screen-mark$'
  keys "$1; echo status=\$?; stty -g > after" Enter
}
# The program has ended with status $1 and left the terminal as it found it ($2 says after what).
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
# The pid of the program the pane runs.
program_pid() { ps -o pid= --ppid "$(tmux -L "$sock" display -p '#{pane_pid}')" | tr -d ' '; }
[ "$(tmux -L "$sock" display -p '#{pane_width}x#{pane_height}')" = 80x25 ] || fail "the pane is not 80x25"
# The example application compiled into $tmp/ORDERS.DSP; $1 is the source directory.
compile_example() {
  cp "$1/examples/orders.edt" "$tmp/ORDERS.EDT"
  (cd "$tmp" && "$build/velbrick" ORDERS ORDERS /C </dev/null >/dev/null)
}
