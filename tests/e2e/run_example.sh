#!/usr/bin/env bash
# The example application run with `velbrick --run`, keys on standard input as DOS key codes:
# menus, forms, help frames, linked frames, a frame taller than the screen, and every way the
# run ends. Each case feeds keys up to the screen it checks; the end of the input then ends the
# run (status 3) and the last snapshot shows that screen.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"
src=$2

cp "$src/examples/orders.edt" ORDERS.EDT
run "" ORDERS ORDERS /C
expect_status 0

down='\0P' up='\0H' right='\0M' left='\0K' f1='\0;' f2='\0<' f10='\0D' esc='\033'

# play KEYS [ENTRY [FILE]]: runs the application with the keys; leaves status, out, err and
# dump.
play() {
  rm -f dump
  set +e
  printf '%b' "$1" | VB_SCREEN_DUMP="$tmp/dump" "$prog" --run "${3:-ORDERS.DSP}" "${2:-MAIN}" >out 2>err
  status=$?
  set -e
}
# The rows of the last snapshot.
screen() { awk '/^--- key [0-9]+ ---$/ { n++; rows = ""; next } { rows = rows $0 "\n" } END { printf "%s", rows }' dump; }
# The text of 1-based row r of the last snapshot from column c, n characters.
text_at() {
  local line
  line=$(screen | sed -n "${2}p")
  echo "${line:$(($1 - 1)):$3}"
}
shows() { screen | grep -qF -- "$1" || fail "${2:-the screen} lacks '$1':
$(screen)"; }
lacks() { screen | grep -qF -- "$1" && fail "${2:-the screen} still shows '$1':
$(screen)"; true; }
ended_by_input() { expect_status 3; }
export LC_ALL=C.UTF-8

# The menu of GOTO fields: by arrow, by selector in either case; Quit and Esc end the run, Esc
# out of the entry frame with status 4, so that a calling program knows the user backed out.
for keys in "$down\r" "l" "L"; do
  play "$keys"
  ended_by_input
  shows "Orders so far" "after '$keys' the screen"
  shows "No orders have been stored yet."
done
play "q"
expect_status 0
play "$esc"
expect_status 4
# Any key on the list goes back to the menu.
play "lx"
ended_by_input
shows "Orders"
lacks "Orders so far"

# The menu of choices: the selected choice's name is the next frame, by arrow and by selector.
for keys in "m$down\r" "mp" "mP"; do
  play "$keys"
  ended_by_input
  shows "Company:" "after '$keys' the screen"
done
play "m\r"
ended_by_input
shows "Catalogue"

# A help frame on F1 and back; a help sequence of two frames from a field's own help.
play "$f1"
ended_by_input
shows "Choose a line with the arrow keys and"
play "${f1}x"
ended_by_input
lacks "Choose a line"
shows "Main menu"
play "mp\t$f1"
ended_by_input
shows "The credit limit is the most the customer"
play "mp\t${f1}x"
ended_by_input
shows "Leave it blank when the customer pays"
play "mp\t${f1}xy"
ended_by_input
lacks "Leave it blank"
shows "F1 explains the credit limit."

# Linked frames: below the menu's last line is the order, above the order's first field the
# menu; right of the order's last field the customer, left of the customer's first the order.
# A link is a way out of the frame like any other: the REQUIRED field must be filled in first.
play "$down$down$down$down"
ended_by_input
shows "Customer:"
play "\r$up"
ended_by_input
shows "This field must be filled in."
play "\rA$up"
ended_by_input
shows "Main menu"
play "\rACME\0v$right"
ended_by_input
shows "Company:"
play "mpX$left$left"
ended_by_input
shows "Customer:"

# A form with every kind of field: STRING, INTEGER, REAL, a group of choices, EDITOR; Tab
# passes the DISPLAY field TOTAL on its way to the GOTO field FINISH, which submits the form.
form="\rACME\t12\t4.5\t$right\tCall first\t"
play "$form"
ended_by_input
shows "│Customer: ACME   "
shows "│Quantity:  12            Price:       4.5   "
shows "│Notes:    Call first   "
shows "Enter selects the highlighted choice."
play "$form\r"
ended_by_input
shows "Orders so far"

# A REQUIRED field blocks F10 with a note, not Esc.
play "\r$f10"
ended_by_input
shows "This field must be filled in."
play "\r$f10\r$esc"
ended_by_input
shows "Main menu"
lacks "This field must be filled in."
play "\rACME$f10"
ended_by_input
shows "Orders so far"

# Calculator entry: digits push left, Backspace takes the last one back, the minus sign only
# on a 0, the point in a REAL field.
play "\r\t123"
ended_by_input
[ "$(text_at 14 6 3)" = 123 ] || fail "the quantity does not show 123: $(screen | sed -n 6p)"
play "\r\t123\b"
ended_by_input
[ "$(text_at 13 6 4)" = "  12" ] || fail "Backspace did not leave 12: $(screen | sed -n 6p)"
play "\r\t-7"
ended_by_input
[ "$(text_at 13 6 4)" = "  -7" ] || fail "the quantity does not show -7: $(screen | sed -n 6p)"
play "\r\t\t4.5"
ended_by_input
[ "$(text_at 36 6 9)" = "      4.5" ] || fail "the price does not show 4.5: $(screen | sed -n 6p)"

# Out of range: the window, and Enter goes back into the field.
play "\r\t-7$down"
ended_by_input
shows "Entry out of range."
play "\r\t-7$down\r"
ended_by_input
lacks "Entry out of range."

# A frame taller than the screen: moving down keeps the current field in view, the heading
# stays in place.
cat_keys="m\r"
for ((i = 0; i < 24; i++)); do cat_keys+=$down; done
play "$cat_keys"
ended_by_input
shows "25  Paint, white"
lacks " 1  Bolts, steel, M6"
[ "$(screen | sed -n 2p)" = "║No. Item                     Qty                                              ║" ] ||
  fail "the heading line moved: $(screen | sed -n 2p)"
play "$cat_keys\0I"  # PgUp: the field a window's height above, at the top of the view
ended_by_input
[ "$(text_at 1 4 17)" = "║  6  Washers, M8" ] || fail "PgUp did not go up a window: $(screen | sed -n 4p)"

# A frame without fields scrolls: PgDn a window, then at most to its last line; Up a line back;
# Enter goes to its next frame, Esc to its parent.
play "ma\0Q"
ended_by_input
lacks "Orders keeps the orders"
[ "$(text_at 16 17 41)" = "║Enter or F10 goes back to the main menu." ] ||
  fail "PgDn did not stop with the last line at the bottom: $(screen | sed -n 17p)"
play "ma\0Q\0Q$up$up"
ended_by_input
lacks "Enter or F10 goes back to the main menu."
play "ma\r"
ended_by_input
lacks "Orders keeps the orders"
shows "Main menu"
play "ma$esc"
ended_by_input
shows "║  About Orders             ║"
# A frame without a field to enter leaves no prompt of the frame before it on the status line.
play "m"
ended_by_input
shows "to change the highlighted choice"
play "ma"
ended_by_input
lacks "to change the highlighted choice" "the frame without fields"

# The exit key: once and another key goes on, twice ends the program with status 1.
play "${f2}x$esc"
expect_status 4
play "$f2$f2"
expect_status 1

# Files and entries that cannot be run: standard error, status 2, nothing drawn.
play "" MAIN NOSUCH.DSP
expect_status 2
expect_err_has "NOSUCH.DSP cannot be opened as a display file"
play "" NOWHERE
expect_status 2
expect_err_has "NOWHERE is not a frame in file ORDERS.DSP"
[ ! -s dump ] || fail "a refused entry frame was drawn"
printf 'not a display file\r\n' >BROKEN.DSP
play "" MAIN BROKEN.DSP
expect_status 2
expect_err_has "BROKEN.DSP"
play "" MAIN "$(printf 'x%.0s' {1..90})"
expect_status 2
expect_err_has "is too long"
# The display file's name may leave out its extension.
play "q" MAIN ORDERS
expect_status 0
# --help names every form.
"$prog" --help >out
grep -q -- '--run FILE.DSP ENTRY' out || fail "--help does not show --run"
grep -q '/C' out || fail "--help does not show batch compilation"
echo "run example: passed"
