#!/usr/bin/env bash
# The NOTES field of the example application on a real terminal (tmux at 80x25): lines typed,
# a block deleted and inserted elsewhere with Alt-D and Alt-U, the field left with Tab and
# entered again with Shift-Tab to the same text, the text in the pointer bar's colours while
# it is edited and in the field's own after; Esc twice ends the run with the terminal restored.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$2
source "$(dirname "$0")/tmux_common.bash" editor
cp "$src/examples/orders.edt" "$tmp/ORDERS.EDT"
(cd "$tmp" && "$build/velbrick" ORDERS ORDERS /C </dev/null >/dev/null 2>&1) || {
  echo "FAIL: the example did not compile"
  exit 1
}
keys() { tmux -L "$sock" send-keys "$@"; }
# The three rows of the notes field (rows 8 to 10 from column 14), trailing blanks cut.
notes() {
  local r row out=""
  for r in 8 9 10; do
    row=$(pane | sed -n "${r}p")
    row=${row:13:20}
    out+="${row%"${row##*[! ]}"}|"
  done
  echo "${out%|}"
}
# Waits until the notes field shows rows (steady: the same twice in a row).
wait_notes() {
  local i last=""
  for ((i = 0; i < 600; i++)); do
    local now
    now=$(notes)
    [ "$now" = "$1" ] && [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.05
  done
  fail "the notes field shows '$(notes)', not '$1'"
}
# The SGR parameters in force at the first character of the notes field's first row.
# The colour changes written just before the first character of the notes field's first row.
colours_at_notes() {
  local row
  row=$(tmux -L "$sock" capture-pane -p -e | sed -n 8p)
  row=${row#*Notes:}
  printf '%s' "$row" | grep -oE $'^( |\e\\[[0-9;]*m)*' | tr -d ' ' | tr '\033' '^'
}

keys "cd $tmp; stty -g > before; $build/velbrick --run ORDERS.DSP MAIN; echo status=\$?; stty -g > after" Enter
wait_for 'Main menu'
keys Enter
wait_for 'Customer:'
keys ACME Tab Tab Tab Tab
wait_for 'Alt-D deletes lines'
keys alpha Enter beta Enter gamma Enter delta
wait_notes "beta|gamma|delta"
# While it is edited the text is in the pointer bar's colours: BLACK on CYAN.
colours_at_notes | grep -qE '(^|[[;])46([;m])' || fail "the edited text is not on cyan: $(colours_at_notes)"

keys C-PPage M-d M-d C-NPage M-u
wait_notes "gamma|alpha|beta"
keys Tab
wait_for 'Enter selects the highlighted choice'
wait_notes "gamma|alpha|beta"
# Left, the field shows its own colours again: nothing on its row is on cyan any more.
tmux -L "$sock" capture-pane -p -e | sed -n 8p | grep -q $'\e\\[46m' &&
  fail "the field still shows the pointer bar's colours"
keys BTab
wait_for 'Alt-D deletes lines'
keys C-NPage
wait_notes "alpha|beta|delta"

keys Escape
wait_for 'Main menu'
keys Escape
wait_for '^status=[0-9]+$'
pane | grep -qx 'status=4' || fail "the run did not end as cancelled out of its entry frame"
[ "$(tmux -L "$sock" display -p '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
for ((i = 0; i < 600; i++)); do [ -s "$tmp/after" ] && break; sleep 0.05; done
cmp -s "$tmp/before" "$tmp/after" || fail "the terminal mode was not restored"
echo "editor tmux: passed"
