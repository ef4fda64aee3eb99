#!/usr/bin/env bash
# Batch compilation in a small conventional memory: four long frames that do not fit in
# 256 KiB compile whole when 1 MiB of expanded memory holds the lists; a bad VB_EMS_PAGES is
# named and the run goes on without it.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"

# Four frames of 450 text lines each, 139 KB of source.
{
  for f in 0 1 2 3; do
    printf ':FRAME%d\r\n%s\r\nWINDOW:{ POSITION: (1, 1, 80, 25) }\r\n%s\r\n' "$f" "$sep" "$end"
    for ((i = 0; i < 450; i++)); do
      printf 'Frame %d line %03d xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n' "$f" "$i"
    done
  done
} >BIG.EDT

# Conventional memory alone is too little: the first frame is refused, nothing is stored.
VB_MEMORY=256 VB_EMS_PAGES= run 'xxxx' BIG BIG /C
grep -qF 'Too little memory' out err || fail "no 'Too little memory' without expanded memory: $(cat out err)"
grep -qF 'added to' out && fail "a frame was stored without expanded memory: $(cat out)"

# With 64 pages of expanded memory every frame is stored.
rm -f BIG.DSP
VB_MEMORY=256 VB_EMS_PAGES=64 run '' BIG BIG /C
expect_status 0
expect_out "$(progress FRAME0 BIG.DSP)" "$(progress FRAME1 BIG.DSP)" "$(progress FRAME2 BIG.DSP)" \
  "$(progress FRAME3 BIG.DSP)"
[ ! -s err ] || fail "standard error not empty: $(cat err)"

# The same display file as a run with conventional memory enough for everything.
mv BIG.DSP EMS.DSP
VB_EMS_PAGES= run '' BIG BIG /C
expect_status 0
cmp -s BIG.DSP EMS.DSP || fail "the display file made in expanded memory differs"

# A bad setting is named; the run goes on in conventional memory.
source_file ONE.EDT ':ONE' "$end" 'text'
for bad in abc 0 10000; do
  VB_EMS_PAGES=$bad run '' ONE ONE /C
  expect_status 0
  expect_out "$(progress ONE ONE.DSP)"
  expect_err_has "VB_EMS_PAGES=$bad is not a number of 16 KiB pages from 1 to 9999; running without expanded memory."
done
echo ok
