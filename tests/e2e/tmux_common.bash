# Shared by the tests that run the program on a real terminal: a tmux server of their own with
# one 80x25 pane in a scratch directory, gone when the script ends (even when the script is
# killed outright), and the steady waits. Source it with a name for the server:
#   source "$(dirname "$0")/tmux_common.bash" NAME
if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: skipped"
  exit 77  # reported as skipped
fi
export LC_ALL=C.UTF-8
sock="vb-$1-$$-$RANDOM"
tmp=$(mktemp -d)
sockfile="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"
trap 'tmux -L "$sock" kill-server >/dev/null 2>&1 || true; rm -rf "$tmp" "$sockfile"' EXIT
# A kill that leaves no time for the trap (a test timeout) must not leave the server behind: a
# watcher outside this script's process tree ends it once the script is gone.
(setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done
  tmux -L "$2" kill-server; rm -f "$3"' _ $$ "$sock" "$sockfile" </dev/null >/dev/null 2>&1 &)
echo "set -g status off" > "$tmp/tmux.conf"
tmux -L "$sock" -f "$tmp/tmux.conf" new-session -d -x 80 -y 25 "bash --norc --noprofile"

pane() { tmux -L "$sock" capture-pane -p; }
fail() {
  echo "FAIL: $1; the pane shows:"
  pane
  exit 1
}
# Waits (up to 30 s, the machine may be busy) until the pane has a line matching the pattern.
wait_for() {
  local i
  for ((i = 0; i < 600; i++)); do
    pane | grep -qE "$1" && return 0
    sleep 0.05
  done
  fail "no line matching '$1' appeared"
}
