#!/usr/bin/env bash
# Batch compilation without a terminal: a compile error waits for no key; every question that
# must be answered reads its answer from the input, and at the end of the input the run ends
# with a non-zero status having destroyed nothing. An abort at an error question is status 1.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"

source_file GOOD.EDT ':MENU' "$end" 'Main menu'
source_file TWO.EDT ':BAD' "$sep" 'BOGUS' "$end" ':GOOD' "$end" 'fine'
source_file NONAME.EDT "$sep" "$end" 'nameless' ':NAMED' "$end"

# A compile error in the first of two frames, input at its end: both frames compiled, status 2.
run '' TWO TWO /C </dev/null
expect_status 2
expect_out "$(progress BAD TWO.DSP)" "$(progress GOOD TWO.DSP)"
if grep -q 'Keyboard input ended' err; then fail "the compile error waited for a key"; fi

# Each question at the end of the input.
# case | arguments | status | what must not be there afterwards
while IFS='|' read -r what args want gone; do
  rm -f OUT.DSP MISSING.EDT
  # shellcheck disable=SC2086
  run '' $args
  expect_status "$want"
  expect_err_has 'Keyboard input ended.'
  for f in $gone; do [ ! -e "$f" ] || fail "$what: $f was made"; done
done <<CASES
the source name|/C|3|OUT.DSP
the display file name|GOOD /C|3|GOOD.DSP OUT.DSP
CASES

# The error question of a failed store, input at its end: the run stops there (status 3) and
# the frames stored before are in the file.
source_file STOP.EDT "$sep" ':FIRST' "$end" "$sep" "$end" 'nameless' "$sep" ':LATER' "$end"
run '' STOP STOP /C
expect_status 3
expect_out "$(progress FIRST STOP.DSP)"
grep -qa 'FIRST' STOP.DSP || fail "the frame stored before the question is lost"

# RecompileDsp for a display file of another version, input at its end: the file is kept.
run '' GOOD OLD /C
expect_status 0
sed -i 's/1\.5a/1.4x/' OLD.DSP
cp OLD.DSP OLD.kept
run '' GOOD OLD /C
expect_status 3
cmp -s OLD.DSP OLD.kept || fail "the display file of another version was changed without an answer"

# Aborts: any key but C at an error question or a message ends with status 1.
run 'x' NONAME NONAME /C
expect_status 1
run 'x' GOOD OLD /C
expect_status 1
cmp -s OLD.DSP OLD.kept || fail "the aborted run changed the display file"
# C goes on.
run 'C' GOOD OLD /C
expect_status 0
expect_out "$(progress MENU OLD.DSP)"

# A file that is no display file given as the display file (a UTF-8 name): named as the host
# writes it, left as it is, and the answer x aborts.
cp GOOD.EDT café.EDT
run 'x' GOOD café.EDT /C
expect_status 1
expect_err_has 'café.EDT is not a display'
cmp -s GOOD.EDT café.EDT || fail "a file that is no display file was written over"

echo "batch questions: all passed"
