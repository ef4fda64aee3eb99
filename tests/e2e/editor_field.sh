#!/usr/bin/env bash
# The NOTES field of the example application's order, edited through `velbrick --run`: lines
# typed, a block deleted and inserted elsewhere, the field left and entered again with the
# same text and cursor. Keys arrive on standard input as DOS key codes; the end of the input
# ends the run (status 3) and the last snapshot shows the screen.
set -euo pipefail
shopt -s extglob
source "$(dirname "$0")/batch_common.bash"
src=$2

cp "$src/examples/orders.edt" ORDERS.EDT
run "" ORDERS ORDERS /C
expect_status 0
export LC_ALL=C.UTF-8

tab='\t' backtab='\0\017' ctrlpgup='\0\204' ctrlpgdn='\0v' altd='\0 ' altu='\0\026'
# From the menu into the order, a customer, and on over quantity, price and size to the notes.
to_notes="\rACME$tab$tab$tab$tab"

edit() {
  rm -f dump
  set +e
  printf '%b' "$to_notes$1" | VB_SCREEN_DUMP="$tmp/dump" "$prog" --run ORDERS.DSP MAIN >out 2>err
  status=$?
  set -e
  expect_status 3
}
# The three rows of the notes field in the last snapshot (rows 8 to 10 from column 14), with
# their trailing blanks cut, joined by "|". Bash counts characters, not bytes, in UTF-8.
notes() {
  local row out=""
  while IFS= read -r row; do
    row=${row:13:20}
    out+="${row%%+( )}|"
  done < <(awk '/^--- key [0-9]+ ---$/ { rows = ""; next } { rows = rows $0 "\n" } END { printf "%s", rows }' dump |
    sed -n '8,10p')
  echo "${out%|}"
}
expect_notes() { [ "$(notes)" = "$1" ] || fail "${2:-the notes field} shows '$(notes)', not '$1'"; }

# Four lines in a field of three rows: the first has scrolled out.
edit "alpha\rbeta\rgamma\rdelta"
expect_notes "beta|gamma|delta" "after four lines the field"
# Alt-D twice on line 1 takes alpha and beta into the buffer; Alt-U before delta puts them back.
block="alpha\rbeta\rgamma\rdelta$ctrlpgup$altd$altd$ctrlpgdn$altu"
edit "$block"
expect_notes "gamma|alpha|beta" "after the block moved the field"
edit "$block$ctrlpgdn"
expect_notes "alpha|beta|delta" "the end of the moved text"
# Tab leaves the field for Finish; Shift-Tab comes back to the same text with the cursor where
# it was: on the block's first line, in the column where Ctrl-PgDn had put it (after "delta").
edit "$block$tab"
grep -q 'Enter selects the highlighted choice' dump || fail "Tab did not leave the field for Finish"
expect_notes "gamma|alpha|beta" "after leaving the field"
edit "$block$tab$backtab!"
expect_notes "gamma|alpha!|beta" "back in the field"
# The field overwrites (insert mode is off): Home and a character replace the first one.
edit "$block$tab$backtab\0G!"
expect_notes "gamma|!lpha|beta" "after Home and ! the field"
# Up on the first line leaves the field upwards, into the size group; Down comes back.
edit "$block${ctrlpgup}\0H\0P$ctrlpgdn"
expect_notes "alpha|beta|delta" "after Up out of the field and Down back"
# The line limit of the field (MAXLINES 20): Enter on the 20th line beeps and adds none, so
# what is typed after it stays on that line.
lines=""
for ((i = 1; i <= 25; i++)); do lines+="l$i\r"; done
edit "$lines"
expect_notes "l18|l19|l20l21l22l23l24l25" "after 25 lines typed into a field of at most 20"
# The help key and the memory key work inside the field; the editing goes on where it was.
edit "alpha\rbeta\0;"
grep -q 'Fill in every field' dump || fail "F1 in the notes field showed no help"
edit "alpha\rbeta\0;xgamma$tab$backtab!"
expect_notes "alpha|betagamma!|" "after help inside the field"
edit "alpha\0="
grep -q 'DOS memory now available' dump || fail "F3 in the notes field showed no memory status"
edit "alpha\0=xbeta"
expect_notes "alphabeta||" "after the memory status inside the field"
echo "editor field: passed"
