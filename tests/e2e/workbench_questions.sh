#!/usr/bin/env bash
# The workbench's questions: what they offer, what typing does to the offer, and the answers
# they refuse.
set -euo pipefail
source "$(dirname "$0")/workbench_common.bash"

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

echo "workbench questions: all passed"
