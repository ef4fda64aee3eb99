#!/usr/bin/env bash
# The workbench's questions: what they offer, what typing does to the offer, and the answers
# they refuse; what the status line says an action did, and where it stands.
set -euo pipefail
source "$(dirname "$0")/workbench_common.bash"
src=$2

# The offered name stands at the field's start; a name typed at once replaces it whole.
play '\rfdNEWAPP\ryx' CLUBHOUSE
expect_status 0
dumped '║ CLUBHOUSE  ' 'the display file question'
[ -f NEWAPP.DSP ] || fail "typing NEWAPP over CLUBHOUSE did not name NEWAPP.DSP: $(ls)"
# A movement key first keeps the offer for editing.
play '\rfd\0OS\ryx' CLUBHOUSE
expect_status 0
[ -f CLUBHOUSES.DSP ] || fail "End and S after CLUBHOUSE did not name CLUBHOUSES.DSP: $(ls)"

# An answer holding a blank names no file: a message, and the question again.
rm -f ./*.DSP
play '\rfdNEW APP\r \033x' CLUBHOUSE
expect_status 0
dumped 'A file name holds no blanks.' 'a name with a blank'
[ -z "$(ls ./*.DSP 2>/dev/null)" ] || fail "a name with a blank made a file: $(ls)"

# Every action that changes a file says on the status line what it did, until the next key.
cp "$src/examples/orders.edt" ORDERS.EDT
lines=$(lines ORDERS.EDT | wc -l)
play "\rfe${altd}ORDERS\rce${altd}ORDERS\ryff${altd}MORE\rfcee\0O!${f10}yx" ORDERS
expect_status 0
dumped "ORDERS.EDT read: $lines lines, 11 frames." 'the status line after reading'
dumped 'Compiled: 11 frames stored in ORDERS.DSP, 0 errors.' 'the status line after compiling'
dumped 'Frame MORE deleted from ORDERS.DSP.' 'the status line after deleting'
grep -qE 'ORDERS.DSP compacted: [0-9]+ bytes before, [0-9]+ after.' dump ||
  fail "no status line said what compacting did"
dumped "ORDERS.EDT written: $lines lines." 'the status line after saving'
# The next key puts the prompts back.
[ "$(grep -c 'Frame MORE deleted' dump)" = 1 ] || fail "the note stayed after the next key"

# On a larger screen the workbench's status line stands at the foot of its own screen.
rm -f dump
printf '\r' | VB_SCREEN=132x43 VB_SCREEN_DUMP="$tmp/dump" "$prog" >out 2>err || true
row=$(awk '/^--- key 2 ---$/ { f = 1; n = 0; next } /^--- key/ { f = 0 } f { n++; if (n == 24) print }' dump)
case $row in
  *'Enter or F opens it.'*) ;;
  *) fail "the status line is not on the workbench's last row but one: '$row'" ;;
esac

echo "workbench questions: all passed"
