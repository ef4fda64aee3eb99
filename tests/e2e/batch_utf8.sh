#!/usr/bin/env bash
# UTF-8 sources: a source that is valid UTF-8 with characters beyond ASCII compiles exactly as
# the same frame written in code page 437; a character the code page lacks becomes "?" with a
# warning; frame names go to standard output as UTF-8.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"

# The same frame twice: box drawing, accented letters, and ß, whose code page 437 byte E1 is
# a colour code, so that it must act as one in both.
printf '%s\r\n' ':MENÜ' "$sep" 'WINDOW:{ CAPTION: "Café crème" }' "$end" \
  '┌────────┐' '│ Garçon │' '└────────┘' 'ßbold textß  Ærö' >UTF.EDT
printf '%b\r\n' ':MEN\x9a' "$sep" 'WINDOW:{ CAPTION: "Caf\x82 cr\x8ame" }' "$end" \
  '\xda\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xbf' '\xb3 Gar\x87on \xb3' '\xc0\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xd9' \
  '\xe1bold text\xe1  \x92r\x94' >CP.EDT
run '' UTF UTF /C
expect_status 0
[ ! -s err ] || fail "the UTF-8 source gave messages: $(cat err)"
[ "$(cat out)" = "                MENÜ added to UTF.DSP." ] || fail "the progress line is not UTF-8: $(cat out)"
run '' CP CP /C
expect_status 0
[ "$(cat out)" = "                MENÜ added to CP.DSP." ] || fail "the progress line is not UTF-8: $(cat out)"
cmp UTF.DSP CP.DSP || fail "the UTF-8 source did not compile as the code page 437 one"
grep -qa $'MEN\x9a' UTF.DSP || fail "the frame name is not stored in code page 437"
# File names are the host's: a UTF-8 name is written back as it was given.
run '' UTF Ménü /C
expect_status 0
[ "$(cat out)" = "                MENÜ added to Ménü.DSP." ] || fail "the file name was converted: $(cat out)"
[ -f Ménü.DSP ] || fail "no Ménü.DSP"


# A byte-order mark before the first line is no part of the source: the frame compiles as
# without it, in a UTF-8 source as in an ASCII one.
for f in UTF CP; do
  printf '\xef\xbb\xbf' | cat - "$f.EDT" >"BOM$f.EDT"
  run '' "BOM$f" "BOM$f" /C
  expect_status 0
  [ ! -s err ] || fail "the source with a byte-order mark gave messages: $(cat err)"
done
cmp BOMUTF.DSP UTF.DSP || fail "the byte-order mark changed what the UTF-8 source compiled to"
printf '\xef\xbb\xbf%s\r\n' ':PLAIN' "$end" 'text' >BOMASCII.EDT
run '' BOMASCII BOMASCII /C
expect_status 0
expect_out "$(progress PLAIN BOMASCII.DSP)"

# A character beyond the code page: "?" and a warning with file and line; the status stays 0.
printf '%s\r\n' ':PRICE' "$end" 'Price: 5 €, 6 €' 'fine' >EURO.EDT
printf '%s\r\n' ':PRICE' "$end" 'Price: 5 ?, 6 ?' 'fine' >QUEST.EDT
run '' EURO EURO /C
expect_status 0
grep -qx 'EURO.EDT:3: warning: character U+20AC has no code page 437 form and is written as "?" (2 such characters on the line)' err ||
  fail "no warning for the euro sign: $(cat err)"
run '' QUEST QUEST /C
cmp EURO.DSP QUEST.DSP || fail "the missing character did not become ?"

# A source that is not valid UTF-8 is taken as code page 437 bytes, even if part of it
# would decode: here a lone \x82 beside a UTF-8 é.
printf '%b\r\n' ':MIXED' "$end" 'caf\xc3\xa9 caf\x82' >MIXED.EDT
run '' MIXED MIXED /C
expect_status 0
grep -qa $'caf\xc3\xa9 caf\x82' MIXED.DSP || fail "the mixed source was converted"

# Nor is a source whose sequences only look like UTF-8: an overlong form, a surrogate.
for bytes in '\xe0\x80\xaf' '\xed\xa0\x80'; do
  printf '%b\r\n' ':ODD' "$end" "x${bytes}y" >ODD.EDT
  run '' ODD ODD /C
  expect_status 0
  grep -qa "x$(printf '%b' "$bytes")y" ODD.DSP || fail "the source holding $bytes was converted"
done

# Errors quote the source line as UTF-8.
printf '%s\r\n' ':BAD' "$sep" 'BOGÜS' "$end" >BAD.EDT
run '' BAD BAD /C
expect_status 2
expect_err_has 'BAD.EDT:3: error: Frame: BAD,   Line: 3.BOGÜS : unrecognized command'

echo "batch utf-8: all passed"

# A frame name typed at a UTF-8 shell names the frame the UTF-8 source stored in code page 437:
# as the entry frame of --run and of --check; a name already in code page 437 still does.
for entry in 'MENÜ' $'MEN\x9a'; do
  run '\r' --run UTF.DSP "$entry" --output -
  expect_status 0
  grep -q '"MENÜ": {}' out || fail "--run did not run $entry: $(cat out) $(cat err)"
  run '' --check UTF.DSP "$entry"
  expect_status 0
done
