#!/usr/bin/env bash
# `velbrick --test`: the example's own cases pass against its golden screens; a changed frame
# fails its case with a diff of the screen; --update writes the golden files; the steps check
# what they say; faults in a case file are named with file and line; cases share nothing.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"
src=$2
export LC_ALL=C.UTF-8

compile_example "$src"
cp "$src/examples/orders.cases" orders.cases
cp -r "$src/examples/orders.cases.d" orders.cases.d

# cases FILE [--update]: runs the cases; leaves out, err and status.
cases() { run "" --test ORDERS.DSP "$@"; }
expect_out_has() { grep -qF -- "$1" out || fail "standard output lacks '$1':
$(cat out)"; }

# The example's cases, one line each, and the count.
cases orders.cases
expect_status 0
expect_out "ok menus" "ok main-help" "ok order-finished" "ok order-required" "ok order-help" \
  "ok order-cancelled" "6 passed, 0 failed"

# The case that docs/testing.md shows passes against the example's screens.
awk '/^## The case file/ { on = 1 } on && /^```/ { if (inblock) exit; inblock = 1; next } inblock' \
  "$src/docs/testing.md" >doc.cases
cp -r orders.cases.d doc.cases.d
cases doc.cases
expect_status 0
expect_out "ok order-finished" "1 passed, 0 failed"

# A frame's text changed: the case that shows it fails with the changed row, the others pass.
sed -i 's/~Main menu~/~Main menu:~/' ORDERS.EDT
run "" ORDERS ORDERS /C
expect_status 0
cases orders.cases
expect_status 1
expect_out_has "FAIL menus: line 8: the screen differs from orders.cases.d/main-menu.txt (- golden, + shown)"
expect_out_has "    -4:          ║   Main menu                                               ║"
expect_out_has "    +4:          ║   Main menu:                                              ║"
expect_out_has "ok order-finished"
expect_out_has "4 passed, 2 failed"
# The longer highlighted text changes the row's colours as well.
expect_out_has "    +30: aaaaaaaaabcccddddddddddccccccccccccccccccccccccccccccccccccccccccccccbaaaaaaaaaa"
[ "$(grep -c '^    [-+]' out)" = 8 ] || fail "the diffs hold more than the changed rows:
$(cat out)"

# --update writes the golden screens (the folder made when missing); then the cases pass.
rm -rf orders.cases.d
cases orders.cases --update
expect_status 0
expect_out_has "ok menus: 3 golden screens written"
expect_out_has "ok main-help: 1 golden screen written"
grep -qF "Main menu:" orders.cases.d/main-menu.txt || fail "main-menu.txt was not written anew"
cases orders.cases
expect_status 0
# The golden screens: the text, then the colours as letters and what each letter stands for.
grep -qx -- "--- colours ---" orders.cases.d/main-menu.txt || fail "no colour block"
grep -qx "b = 1E yellow on blue" orders.cases.d/main-menu.txt ||
  fail "no colour key: $(sed -n '/^--- letters/,$p' orders.cases.d/main-menu.txt)"
[ "$(sed -n '/^--- colours ---$/,/^--- letters ---$/p' orders.cases.d/main-menu.txt | wc -l)" = 27 ] ||
  fail "the colour block has not a row per screen row"

# Each step fails a case that does not match, with the case file's line.
check_fails() {  # check_fails STEPS WHY: a case MAIN with the steps (one per line) fails so
  printf 'case c MAIN\n%b\n' "$1" >one.cases
  cases one.cases
  expect_status 1
  expect_out_has "FAIL c: $2"
  expect_out_has "0 passed, 1 failed"
}
check_fails 'expect Nothing like this' 'line 2: the screen does not show "Nothing like this"'
check_fails '"n" "Ann" Tab\nexpect-field ORDER.CUSTOMER=Bob' 'line 3: ORDER.CUSTOMER is "Ann", not "Bob"'
check_fails 'expect-field ORDER.CUSTOMER=Bob' 'line 2: frame ORDER has not been shown'
check_fails '"n"\nexpect-field ORDER.NOSUCH=1' 'line 3: NOSUCH is no field with a value in frame ORDER'
check_fails 'ended finished' 'line 2: the dialogue has not ended: it waits for a key'
check_fails 'Esc\nended finished' 'line 3: the dialogue ended cancelled'
check_fails '"q"\nDown' 'line 3: the dialogue ended (finished) before this key'
check_fails 'screen nowhere' 'line 2: there is no golden screen one.cases.d/nowhere.txt (--update writes it)'
mkdir -p one.cases.d/adir.txt
check_fails 'screen adir' 'line 2: the golden screen one.cases.d/adir.txt cannot be read: Is a directory'
printf 'case c NOSUCH\nEnter\n' >one.cases
cases one.cases
expect_status 1
expect_out_has "FAIL c: the run ended with status 2"
expect_out_has "    velbrick: NOSUCH is not a frame in file ORDERS.DSP."

# A filling in one case is not seen by the next: each case starts from the program's start.
printf 'case a MAIN\nset ORDER.CUSTOMER=Ann\n"n"\ncase b MAIN\n"n"\nexpect-field ORDER.CUSTOMER=\n' >two.cases
cases two.cases
expect_status 0
expect_out "ok a" "ok b" "2 passed, 0 failed"

# Faults in a case file: its name and line, status 2, no case run.
while IFS='|' read -r text message; do
  printf '%b' "$text" >bad.cases
  cases bad.cases
  expect_status 2
  [ ! -s out ] || fail "a case ran from a faulty file: $(cat out)"
  grep -qxF -- "$message" err || fail "for '$text' standard error is '$(cat err)', not '$message'"
done <<'TABLE'
Enter\n|bad.cases:1: a step before the first case; a case begins with 'case NAME ENTRY'.
# notes\n\ncase a MAIN\nTab Tabb\n|bad.cases:4: 'Tabb' is neither a step nor a key name.
case a MAIN\n"unclosed\n|bad.cases:2: the quoted text has no closing ".
case a MAIN\nended well\n|bad.cases:2: ended is followed by finished or cancelled.
case a MAIN\nscreen ../out\n|bad.cases:2: screen takes one NAME of letters, digits, '-', '_' and '.'.
case a MAIN\ncase a ORDER\n|bad.cases:2: a case named a was begun on line 1.
case a MAIN\nTab\nset ORDER.QTY=1\n|bad.cases:3: set comes before the case's first key: it fills the field each time its frame is loaded.
case a MAIN\nset ORDER=1\n|bad.cases:2: a setting is written FRAME.FIELD=VALUE.
case a MAIN\nexpect-field ORDER.QTY\n|bad.cases:2: expect-field is written FRAME.FIELD=VALUE.
\n# nothing\n|bad.cases: holds no case.
TABLE
cases missing.cases
expect_status 2
expect_err_has "velbrick: missing.cases cannot be read: No such file or directory."
mkdir adir
cases adir
expect_status 2
expect_err_has "velbrick: adir cannot be read: Is a directory."
echo "case_test_example: ok"
