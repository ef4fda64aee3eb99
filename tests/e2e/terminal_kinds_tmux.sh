#!/usr/bin/env bash
# The example application on terminals of other kinds, as tmux shows them at 80x25: the Linux
# console (eight colours, no alternate screen) and a VT220 in a locale that is not UTF-8 (no
# colours, no UTF-8). The bytes the program sends are captured from the pane.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/tmux_common.bash" kinds
compile_example "$2"

# Runs the menu under TERM=$1 and LC_ALL=$2, its bytes into $tmp/bytes.$1; the pane is left
# showing the menu.
run_menu() {
  keys "clear; cd $tmp" Enter
  tmux -L "$sock" pipe-pane -O "cat > $tmp/bytes.$1"
  keys "LC_ALL=$2 TERM=$1 $build/velbrick --run ORDERS.DSP MAIN; echo status=\$?" Enter
  wait_for 'Enter selects the highlighted choice'
}
# Quits; without an alternate screen the program clears what it drew and the shell goes on at
# the bottom.
quit_clean() {
  keys q
  wait_for '^status=[0-9]+$'
  tmux -L "$sock" pipe-pane
  pane | grep -qx 'status=0' || fail "the run did not end normally under TERM=$1"
  # The status line on the last row but one: the shell's prompt came below it.
  [ "$(pane | sed -n 24p)" = "status=0" ] || fail "under TERM=$1 the shell does not go on at the bottom"
  pane | grep -qE 'Orders|Main menu|[┌│╔]' && fail "under TERM=$1 the menu stayed on the screen"
  [ "$(tmux -L "$sock" display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden after TERM=$1"
  return 0
}

run_menu linux C.UTF-8
quit_clean linux
# Bright foregrounds went out as bold, never as 90-97, which the console would keep.
if grep -aqE $'\e\\[([0-9]+;)*9[0-7](;[0-9]+)*m' "$tmp/bytes.linux"; then
  fail "SGR 90-97 sent to TERM=linux"
fi
grep -aq $'\e\\[[0-9;]*1;3[0-7]' "$tmp/bytes.linux" || fail "no bright foreground as bold under TERM=linux"
grep -aq $'\e\\[?1049' "$tmp/bytes.linux" && fail "the alternate screen asked of TERM=linux"
grep -aq $'\e\\[[0-9] q' "$tmp/bytes.linux" && fail "a cursor shape sent to TERM=linux"

run_menu vt220 C
# The pointer bar on "New order" in reverse video, the box in the line-drawing set.
tmux -L "$sock" capture-pane -p -e | grep -aq $'\e\\[7mN  New order' ||
  fail "the pointer bar is not shown in reverse video under TERM=vt220"
keys Down
for ((i = 0; i < 600; i++)); do
  tmux -L "$sock" capture-pane -p -e | grep -aq $'\e\\[7mL  List the orders' && break
  sleep 0.05
done
((i < 600)) || fail "the pointer bar did not move under TERM=vt220"
quit_clean vt220
LC_ALL=C grep -aqP '[\x80-\x9f]' "$tmp/bytes.vt220" && fail "a byte of 80h-9Fh sent to TERM=vt220"
grep -aq $'\e(0' "$tmp/bytes.vt220" || fail "no line drawing under TERM=vt220"

# The workbench's own menu: its pointer bar is in reverse video too.
keys "clear; cd $tmp; LC_ALL=C TERM=vt220 $build/velbrick; echo status=\$?" Enter
wait_for 'V E L B R I C K'
keys Enter
wait_for 'F2 twice leaves at once'
tmux -L "$sock" capture-pane -p -e | grep -aq $'\e\\[7mF  File' ||
  fail "the workbench's pointer bar is not shown in reverse video under TERM=vt220"
keys F2 F2
wait_for '^status=[0-9]+$'
echo "ok"
