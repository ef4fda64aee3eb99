#!/usr/bin/env bash
# The order form inside GNU screen with its default "defbce off" (erasing paints the default
# background, and TERM=screen says so), shown in tmux at 80x25: every cell has the background
# it has when the form is shown straight on a terminal that erases in the current colour. Esc
# leaves the form there too: screen would keep it back if the mouse were asked for.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/tmux_common.bash" bce
if ! command -v screen >/dev/null; then
  echo "GNU screen is not installed (apt-get install screen): skipped"
  exit 77
fi
compile_example "$2"

# The background of every cell of the pane, one row a line.
backgrounds() {
  local r
  for ((r = 1; r <= 25; r++)); do cells 1 "$r" 80 | tr ' ' '\n' | sed 's/.*,//' | tr '\n' ' '; echo; done
}
show_form() {
  keys "clear; cd $tmp; $1; echo status=\$?" Enter
  wait_for 'Enter selects the highlighted choice'
  keys n
  wait_for 'Who places the order'
  # The form's last row is drawn last; then nothing more changes.
  wait_for '^ +└─+┘ *$'
  sleep 0.3
}
leave_form() {
  keys Escape
  wait_for 'F1 shows help'
  keys q
  wait_for '^status=[0-9]+$'
}

show_form "TERM=xterm-256color $build/velbrick --run ORDERS.DSP MAIN"
want=$(backgrounds)
leave_form
# The form has a blue ground: the comparison is not between two empty screens.
[ "$(echo "$want" | tr ' ' '\n' | grep -cx 1)" -gt 1000 ] || fail "the form has no blue ground"

export SCREENDIR="$tmp/screens"
mkdir -m 700 "$SCREENDIR"
printf 'defbce off\nautodetach off\nstartup_message off\nhardstatus off\nvbell off\n' >"$tmp/screenrc"
show_form "SCREENDIR=$SCREENDIR screen -q -c $tmp/screenrc $build/velbrick --run ORDERS.DSP MAIN"
got=$(backgrounds)
if [ "$got" != "$want" ]; then
  diff <(echo "$want") <(echo "$got") || true
  fail "inside screen the form's backgrounds differ from those on the terminal itself"
fi
leave_form
echo "ok"
