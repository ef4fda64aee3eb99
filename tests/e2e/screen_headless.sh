#!/usr/bin/env bash
# Without a terminal: the repertoire is found beside the program, message box lines go to
# standard error, snapshots hold the screen exactly, and the answer decides how the run ends.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"  # not the program's directory: the repertoire must be found beside the program
fail() {
  echo "FAIL: $1"
  for f in out err dump; do [ -f "$tmp/$f" ] && { echo "--- $f"; cat "$tmp/$f"; }; done
  exit 1
}

# C goes on: the program says so and ends normally.
printf 'c' | VB_SCREEN_DUMP="$tmp/dump" "$build/screen_demo" Mem >out 2>err || fail "status $?"
grep -qx 'continued' out || fail "no 'continued' on standard output"
grep -q '^Mem: Not enough memory' err || fail "the message lines are not on standard error"

# The snapshot: a key line, then the 25 rows, trailing blanks dropped.
[ "$(sed -n 1p dump)" = "--- key 1 ---" ] || fail "the snapshot does not start with its key line"
[ "$(wc -l <dump)" -eq 26 ] || fail "the snapshot is not 25 rows"
expected_top="║                                          ┌───────────────────────────────────┐"
[ "$(sed -n 4p dump)" = "$expected_top" ] || fail "row 3 of the snapshot is not the box top"
expected_text="║                                          │ Mem: Not enough memory for this   │"
[ "$(sed -n 6p dump)" = "$expected_text" ] || fail "row 5 of the snapshot is not the first line"
[ "$(sed -n 3p dump)" = "║ Screen test                                                                  ║" ] ||
  fail "row 2 of the snapshot is not the caption row"

# Any other key ends the program as an abort (status 1), before it could go on.
status=0
printf 'x' | "$build/screen_demo" Mem >out 2>err || status=$?
[ "$status" -eq 1 ] || fail "status $status after the answer x"
grep -q 'continued' out && fail "the program went on after the answer x"

# A name the repertoire lacks is reported by name in the windowed error query.
printf 'c' | "$build/screen_demo" NoSuchName >out 2>err || fail "status $?"
tr -d '\n' <err | grep -q 'NoSuchName:  please note this error name. Press C to continue, anything else to abort.' ||
  fail "the missing name is not reported as such"
grep -qx 'continued' out || fail "C did not go on after the report"
# Another screen size: the snapshot has its rows and columns; a size the screen cannot have is
# named and the usual one taken.
printf 'c' | VB_SCREEN=132x43 VB_SCREEN_DUMP="$tmp/dump132" "$build/screen_demo" Mem >out 2>err ||
  fail "status $? at 132x43"
[ "$(wc -l <dump132)" -eq 44 ] || fail "a 132x43 snapshot is not 43 rows"
[ "$(sed -n 2p dump132 | LC_ALL=C.UTF-8 wc -m)" -eq 133 ] || fail "row 1 of a 132x43 screen is not 132 wide"
printf 'c' | VB_SCREEN=20x10 VB_SCREEN_DUMP="$tmp/dump20" "$build/screen_demo" Mem >out 2>err ||
  fail "status $? with VB_SCREEN=20x10"
grep -q '^VB_SCREEN=20x10 ignored' err || fail "the refused size is not named"
[ "$(wc -l <dump20)" -eq 26 ] || fail "a refused size does not give 80x25"
echo "ok"
