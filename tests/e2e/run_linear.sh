#!/usr/bin/env bash
# The example application run with `velbrick --run ... --linear`: the dialogue as lines, answers
# piped in one per line. The order form filled in and finished gives its results; each special
# answer does what its key does on the screen; the output is plain UTF-8 lines.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"
src=$2

cp "$src/examples/orders.edt" ORDERS.EDT
run "" ORDERS ORDERS /C
expect_status 0
export LC_ALL=C.UTF-8

# answer LINES [OPTION...]: runs from MAIN with the lines as standard input and the results in
# res.json; leaves status, out, err.
answer() {
  local lines=$1
  shift
  rm -f res.json
  set +e
  printf '%b' "$lines" | "$prog" --run ORDERS.DSP MAIN --linear --output res.json "$@" >out 2>err
  status=$?
  set -e
}
says() { grep -qF -- "$1" out || fail "${2:-the output} lacks '$1':
$(cat out)"; }
order() { sed -n 's/^  "ORDER": \(.*\),\?$/\1/p' res.json | sed 's/,$//'; }
plain() {
  # No escape sequence, no control byte but the line feed: a braille line shows what it gets.
  if LC_ALL=C grep -qP '[\x00-\x09\x0b-\x1f\x7f]' out; then
    fail "the output holds a control byte: $(od -c out | head -20)"
  fi
}

# The order form through the menu, every kind of field answered, finished, then Quit.
answer 'n\nAnn Smith\n5\n12.5\n2\nfirst line\nsecond\n\n.\n\nq\n'
expect_status 0
plain
[ "$(order)" = '{"CUSTOMER": "Ann Smith", "QTY": "5", "PRICE": "12.5", "SMALL": "MEDIUM", "NOTES": ["first line", "second"], "TOTAL": ""}' ] ||
  fail "the order's results: $(cat res.json)"
grep -qF '"ended": "finished"' res.json || fail "the run did not finish: $(cat res.json)"
says "== New order =="
says "CUSTOMER: text of up to 30 characters, required. Who places the order"
says "QTY: whole number from 1 to 999."
says "  2. ( ) medium [M]"
says "No orders have been stored yet."
[ -s err ] && fail "standard error: $(cat err)"

# The special answers: ANSWERS | STATUS | TEXT THE OUTPUT HOLDS | THE ORDER'S RESULTS (or "-").
# An empty line keeps a value (here one from --set); "<" goes back a field; "?" shows the help
# frame; "." finishes as F10 does, refused while the REQUIRED customer is blank; "!" goes back
# as Esc does, and out of the entry frame ends the run with status 4; a number outside the
# range, or one its entry would not take as typed, is refused and asked again; a number taken
# is in the entry's form.
while IFS='|' read -r lines want text results; do
  answer "$lines" --set ORDER.QTY=3
  expect_status "$want"
  plain
  says "$text" "after '$lines' the output"
  if [ "$results" != "-" ]; then
    order | grep -qF -- "$results" || fail "after '$lines' the order's results lack $results: $(cat res.json)"
  fi
done <<'CASES'
n\nAnn\n\n.\n\nq\n|0|== Orders so far ==|"CUSTOMER": "Ann", "QTY": "3"
n\nAnn\n<\nBob\n.\n\nq\n|0|Now: "Ann"|"CUSTOMER": "Bob"
n\n?\n\nAnn\n.\n\nq\n|0| must not be left blank. F10 stores|"CUSTOMER": "Ann"
n\n\n.\nCy\n.\n\nq\n|0|This field must be filled in. Press any key.|"CUSTOMER": "Cy"
n\nAnn\n1000\n0\n1.5\n12\n.\n\nq\n|0|Entry out of range.  Press <Enter> to continue.|"QTY": "12"
n\nAnn\n\n5x\n1e3\n3\n.\n\nq\n|0|Entry out of range.  Press <Enter> to continue.|"QTY": "3", "PRICE": "3.0"
n\nAnn\n!\nq\n|0|== Orders ==|"CUSTOMER": "Ann"
n\nAnn\n\n\nx\n2\n\n.\n\nq\n|0|Answer with a number from 1 to 3.|"SMALL": "MEDIUM"
n\nAnn\n\n\n\n\n\n\n\n3\n\n\n\n.\n\nq\n|0|  1. Finish [F]|"PRICE": "3.0", "SMALL": "SMALL", "NOTES": []
!\n|4|Menu.|-
CASES
# The last case, cancelled out of the entry frame, says so in its results.
grep -qF '"ended": "cancelled"' res.json || fail "the cancelled run's results: $(cat res.json)"

# A menu of choices: the chosen line's name is the next frame.
answer 'm\n3\n'
expect_status 3
says "  3. About Orders [A]"
says "== About"

# Code page 437 text goes out as UTF-8, and a UTF-8 answer comes into the field in code page
# 437.
printf '%b\r\n' ':CAFE' "$sep" 'WINDOW:{ CAPTION: "Caf\x82 cr\x8ame" }' 'FIELDS:{' "  () 'DISH' STRING" '}' \
  "$end" '\xda\xc4\xc4\xc4\xc4\xbf' '\xb3 Gar\x87on \xb3' '\x10 today' 'Dish: #               #' >CP.EDT
run '' CP CP /C
expect_status 0
set +e
printf 'Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9e\n.\n' | "$prog" --run CP.DSP CAFE --linear --output res.json >out 2>err
status=$?
set -e
expect_status 0
plain
says "== Café crème =="
says "│ Garçon │"
says "► today"
grep -qF '"DISH": "Crème brûlée"' res.json || fail "the UTF-8 answer: $(cat res.json)"

# A message of the repertoire asks for a key: the answer's first character is the key. Here a
# help frame leads back to the frame it was called from: C goes on, anything else ends the
# program, as at the screen; the message goes to standard error.
printf '%s\r\n' ':A' "$sep" 'HELP:{' 'B }' 'FIELDS:{' "  () 'NAME' STRING" '}' "$end" 'Name: #          #' \
  ':B' "$sep" 'NORMALNEXT: A' 'HITANYKEY' "$end" 'It leads back.' >CS.EDT
run '' CS CS /C
expect_status 0
for case in 'c|0' 'x|1'; do
  set +e
  printf '?\n\n%s\nZed\n.\n' "${case%|*}" | "$prog" --run CS.DSP A --linear --output res.json >out 2>err
  status=$?
  set -e
  expect_status "${case#*|}"
  grep -qF "CircSeq: Help frames lead back" err || fail "the message is not on standard error: $(cat err)"
  says "(Answer with the key the message asks for.)"
done

# The end of the input ends the run as it does on the screen.
answer 'n\nAnn\n'
expect_status 3
grep -qF "Keyboard input ended." err || fail "the end of input: $(cat err)"
[ -e res.json ] && fail "a run ended by the input wrote results"
true

# The input's last answer without its line end is an answer all the same, as at the console.
answer '!'
expect_status 4
grep -q '"ended": "cancelled"' res.json || fail "the last answer without its line end was lost: $(cat err)"

# A message window's text is one line of the dialogue's output, and only there: standard error
# does not say it again.
answer 'n\n\n\n.\nCy\n.\n\nq\n'
expect_status 0
says 'This field must be filled in.'
! grep -qF 'must be filled in' err || fail "the message window's text went to standard error as well: $(cat err)"
