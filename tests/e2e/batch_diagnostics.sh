#!/usr/bin/env bash
# Batch compilation's diagnostics: every compile error and failed store as one line
# FILE:LINE: error: TEXT on standard error, the line counted from the start of the file; the
# warnings as FILE:LINE: warning: TEXT, which leave the exit status alone.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"

# Errors in the first, a middle and the last of five frames: each named with its file line,
# the box's text (its line counted from the frame's first line) after it; every frame stored.
source_file ERR.EDT 'notes before the frames' \
  ':FIRST' "$sep" 'BOGUS' "$end" 'text' \
  ':OK1' "$end" 'fine' \
  ':MIDDLE' "$sep" 'PARENTFRAME: MAIN' 'WINDOW:{ NONSENSE }' "$end" \
  ':OK2' "$end" 'fine' \
  ':LAST' "$sep" "$end" '#x#'
run '' ERR ERR /C
expect_status 2
expect_out "$(progress FIRST ERR.DSP)" "$(progress OK1 ERR.DSP)" "$(progress MIDDLE ERR.DSP)" \
  "$(progress OK2 ERR.DSP)" "$(progress LAST ERR.DSP)"
grep -qx 'ERR.EDT:4: error: Frame: FIRST,   Line: 3.BOGUS : unrecognized command' err ||
  fail "the first frame's error is not on file line 4: $(cat err)"
grep -qx 'ERR.EDT:13: error: Frame: MIDDLE,   Line: 4.WINDOW:{NONSENSE} : Invalid keyword in windows subsection command' err ||
  fail "the middle frame's error is not on file line 13: $(cat err)"
grep -qx 'ERR.EDT:21: error: Frame: LAST,   Line: 4.Fewer fields in command section than on screen' err ||
  fail "the last frame's error is not named: $(cat err)"
[ "$(grep -c ': error: ' err)" -eq 3 ] || fail "not three error lines: $(cat err)"

# The name of the source as it was given, a path included.
mkdir -p sub
cp ERR.EDT sub/ERR.EDT
run '' sub/ERR sub/ERR /C
expect_status 2
grep -q '^sub/ERR.EDT:4: error: ' err || fail "the source's name is not as given: $(cat err)"
# A name that finds its file only without regard to case names the file as the host has it,
# so that an editor opens that file.
mv sub/ERR.EDT sub/err.edt
run '' sub/err sub/ERR /C
expect_status 2
grep -q '^sub/err.edt:4: error: ' err || fail "the source is not named as the host has it: $(cat err)"
# A source not where its name points, found by the search in the current directory: the
# diagnostics name the file that was read.
run '' nosuch/ERR ERR /C
expect_status 2
grep -q '^ERR.EDT:4: error: ' err || fail "the source found by the search is not named: $(cat err)"

# A failed store: the frame's first line, then the error question (C goes on).
source_file NONAME.EDT 'x' "$sep" "$end" 'nameless'
run 'C' NONAME NONAME /C
expect_status 2
grep -qx "NONAME.EDT:2: error: Can't add to file frame: " err || fail "the failed store is not named: $(cat err)"

# Warnings: a frame name given twice, names cut to their length (20 characters for a frame,
# 16 for a field), ranges that take no value.
# The run succeeds.
source_file WARN.EDT ':TWICE' "$end" 'first' \
  ':TWICE' "$end" 'second' \
  ':ANAMEOFTWENTYFIVECHARSXX' "$end" \
  ':RANGES' "$sep" "WINDOW:{ CAPTION: 'Countless' }" 'FIELDS:{' "() 'COUNT' INTEGER [10..1]" "() 'SHARE' REAL [5.5..1.0]" \
  "() 'GOOD' INTEGER [1..10]" "() 'a_very_long_field_name' STRING" '}' "$end" '#1# #2# #3# #d#'
run '' WARN WARN /C
expect_status 0
expect_out "$(progress TWICE WARN.DSP)" "$(progress TWICE WARN.DSP)" \
  "$(progress ANAMEOFTWENTYFIVECHAR WARN.DSP | cut -c1-20) added to WARN.DSP." "$(progress RANGES WARN.DSP)"
want_err=$(cat <<'WANT'
WARN.EDT:4: warning: frame TWICE is given twice; this one replaces the earlier
WARN.EDT:7: warning: frame name ANAMEOFTWENTYFIVECHARSXX is cut to its first 20 characters, ANAMEOFTWENTYFIVECHA
WARN.EDT:13: warning: field COUNT: the minimum of its range is larger than the maximum
WARN.EDT:14: warning: field SHARE: the minimum of its range is larger than the maximum
WARN.EDT:16: warning: field name A_VERY_LONG_FIELD_NAME is cut to its first 16 characters, A_VERY_LONG_FIEL
WANT
)
[ "$(sort err)" = "$(sort <<<"$want_err")" ] || fail "the warnings differ:
--- got
$(cat err)
--- wanted
$want_err"
grep -qa 'second' WARN.DSP || fail "the later TWICE did not replace the earlier"

# A field's warnings name the line of its declaration, also when the name stands on an earlier
# line (here the caption) and when two names are cut to the same 16 characters.
source_file LINES.EDT ':LINES' "$sep" "WINDOW:{ CAPTION: 'COUNT' }" 'FIELDS:{' \
  "() 'COUNT' INTEGER [10..1]" "() 'A_VERY_LONG_FIELD_NAME' STRING" "() 'A_VERY_LONG_FIELD_LINE' STRING" \
  '}' "$end" '#1# #2# #3#'
run '' LINES LINES /C
expect_status 0
want_err=$(cat <<'WANT'
LINES.EDT:5: warning: field COUNT: the minimum of its range is larger than the maximum
LINES.EDT:6: warning: field name A_VERY_LONG_FIELD_NAME is cut to its first 16 characters, A_VERY_LONG_FIEL
LINES.EDT:7: warning: field name A_VERY_LONG_FIELD_LINE is cut to its first 16 characters, A_VERY_LONG_FIEL
WANT
)
[ "$(cat err)" = "$want_err" ] || fail "the declarations' lines differ:
--- got
$(cat err)
--- wanted
$want_err"

# A frame that fails is reported by its error alone: its declarations' warnings are not told.
source_file FAILS.EDT ':FAILS' "$sep" 'FIELDS:{' "() 'COUNT' INTEGER [10..1]" '}' "$end" '#1# #2#'
run '' FAILS FAILS /C
expect_status 2
grep -q ': error: ' err || fail "the failing frame's error is not reported: $(cat err)"
! grep -q ': warning: ' err || fail "a failing frame's declaration is warned about: $(cat err)"

# Field text that is a placeholder rather than a value: a number field's text that is neither
# blank nor a number, and the text of a string or display field that is one character repeated.
# Values, blanks, one character, an editor's width and the labels of choices are left alone.
source_file PLACE.EDT ':PLACE' "$sep" 'FIELDS:{' \
  "() 'QTY' INTEGER [1..999]" "() 'NEG' INTEGER [-9..9]" "() 'PRICE' REAL [0..99]" \
  "() 'RATE' REAL [0..99]" "() 'NONE' INTEGER [1..9]" "() 'NAME' STRING" "() 'CODE' STRING" \
  "() 'FLAG' STRING" "() 'MEMO' EDITOR 1 LINE" "() 'SHOW' DISPLAY" "() 'G' GROUP 2" \
  "(A) 'ONE' CHOICE" "(B) 'TWO' CHOICE" '}' "$end" \
  ' #____# #-5# #1.50# #1.5E2#' \
  ' #    # #______# #AB# #Y#' \
  ' #....# #==#' \
  ' #**# #**#'
run '' PLACE PLACE /C
expect_status 0
blanks="; the text between the field marks is the field's initial value, and blanks make an empty field"
want_err=$(cat <<WANT
PLACE.EDT:19: warning: field QTY: its text "____" is no number$blanks
PLACE.EDT:20: warning: field NAME: its text "______" is one character repeated$blanks
PLACE.EDT:21: warning: field SHOW: its text "==" is one character repeated$blanks
WANT
)
[ "$(cat err)" = "$want_err" ] || fail "the placeholder warnings differ:
--- got
$(cat err)
--- wanted
$want_err"

# A source without frames: a warning, nothing compiled, status 0.
source_file NONE.EDT 'just words'
run '' NONE NONE /C
expect_status 0
grep -qx 'NONE.EDT:1: warning: the source holds no frame (a frame begins with a line ":NAME" or a line of twenty "=")' err ||
  fail "no warning for a source without frames: $(cat err)"

# Warnings and progress lines in one stream keep the order in which they were made, also
# when the stream is a file, where the lines are gathered into large writes.
source_file MIX.EDT ':WARNED' "$sep" "FIELDS:{ () 'NAME' STRING }" "$end" '#___#' \
  ':PLAIN' "$end" 'fine' ':LATE' "$sep" "FIELDS:{ () 'NAME' STRING }" "$end" '#___#'
VB_SCREEN_DUMP= "$prog" MIX MIX /C >mixed 2>&1 </dev/null || fail "the mixed source failed: $(cat mixed)"
expected=$(printf '%s\n' 'MIX.EDT:5: warning: field NAME: its text "___" is one character repeated; the text between the field marks is the field'"'"'s initial value, and blanks make an empty field' \
  "$(progress WARNED MIX.DSP)" "$(progress PLAIN MIX.DSP)" \
  'MIX.EDT:13: warning: field NAME: its text "___" is one character repeated; the text between the field marks is the field'"'"'s initial value, and blanks make an empty field' \
  "$(progress LATE MIX.DSP)")
[ "$(cat mixed)" = "$expected" ] || fail "the merged lines are out of order: $(cat mixed)"

echo "batch diagnostics: all passed"
