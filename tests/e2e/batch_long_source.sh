#!/usr/bin/env bash
# A source of any length compiles whole in one run: 80,000 lines (4,000 frames of 20 lines),
# more than one list could hold at once, every frame stored; an error in the last frame is
# named with its line in the file.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"

awk 'BEGIN {
  for (i = 0; i < 4000; i++) {
    printf ":F%d\r\n--------------------\r\n", i
    for (j = 0; j < 17; j++) printf "line %d of frame %d\r\n", j, i
    if (i == 3999) printf "#x#\r\n"; else printf "last line\r\n"
  }
}' >LONG.EDT
[ "$(wc -l <LONG.EDT)" -eq 80000 ] || fail "the source is not 80,000 lines"
run '' LONG LONG /C
expect_status 2
[ "$(grep -c ' added to LONG.DSP\.$' out)" -eq 4000 ] || fail "not every frame was stored: $(tail -3 out)"
[ "$(tail -1 out)" = "$(progress F3999 LONG.DSP)" ] || fail "the last frame is missing: $(tail -1 out)"
grep -qx 'LONG.EDT:80000: error: Frame: F3999,   Line: 20.Fewer fields in command section than on screen' err ||
  fail "the error in the last frame is not on line 80000: $(cat err)"
grep -qa 'F3999' LONG.DSP || fail "the last frame is not in the display file"

echo "batch long source: passed"
