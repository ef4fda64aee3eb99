#!/usr/bin/env bash
# Expanded memory from the outside. Batch compilation in a small conventional memory: 2,000
# small frames and a long one, which do not fit in 256 KiB, compile whole when 1 MiB of
# expanded memory holds the lists; a bad VB_EMS_PAGES is named and the run goes on without
# it. The memory key shows what is left of expanded memory when there is some.
set -euo pipefail
src=$(cd "$2" && pwd)
source "$(dirname "$0")/batch_common.bash"

# 147 KB of source: the small frames fill the display file's index, the long one (600 text
# lines) then needs more than is left.
{
  for ((f = 0; f < 2000; f++)); do printf ':F%05d\r\n%s\r\ntext of frame %d\r\n' "$f" "$end" "$f"; done
  printf ':BIG\r\n%s\r\n' "$end"
  for ((i = 0; i < 600; i++)); do
    printf 'Big frame line %03d xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n' "$i"
  done
} >BIG.EDT

# Conventional memory alone is too little: the long frame is refused.
VB_MEMORY=256 VB_EMS_PAGES= run 'x' BIG BIG /C
grep -qF 'Too little memory' out err || fail "no 'Too little memory' without expanded memory: $(tail -3 out) $(cat err)"
grep -qF "$(progress BIG BIG.DSP)" out && fail "the long frame was stored without expanded memory"

# With 64 pages of expanded memory every frame is stored.
rm -f BIG.DSP
VB_MEMORY=256 VB_EMS_PAGES=64 run '' BIG BIG /C
expect_status 0
[ "$(grep -c 'added to BIG.DSP' out)" = 2001 ] || fail "not every frame was stored: $(tail -3 out)"
[ "$(tail -1 out)" = "$(progress BIG BIG.DSP)" ] || fail "the long frame was not stored last: $(tail -1 out)"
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
# The memory key (F3) in the example's notes field: the expanded-memory part only with it.
cp "$src/examples/orders.edt" ORDERS.EDT
run '' ORDERS ORDERS /C
expect_status 0
for pages in '' 64; do
  rm -f dump
  set +e
  printf '\rACME\t\t\t\talpha\0=' | VB_EMS_PAGES=$pages VB_SCREEN_DUMP="$tmp/dump" "$prog" --run ORDERS.DSP MAIN >out 2>err
  set -e
  # The box stands beside the frame and breaks its text into lines.
  grep -qF 'DOS memory now available (in' dump || fail "no memory status with VB_EMS_PAGES='$pages'"
  if [ -n "$pages" ]; then
    grep -qE '\.  Expanded' dump && grep -qF 'memory now available (in bytes):' dump ||
      fail "the memory status shows no expanded memory: $(grep -A3 'DOS memory' dump)"
  else
    grep -qF 'Expanded' dump && fail "the memory status shows expanded memory without it"
  fi
done
echo ok
