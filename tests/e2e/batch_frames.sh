#!/usr/bin/env bash
# Batch compilation: splitting the source into frames, compile errors, replacing frames,
# display files of another version, the file of a source without frames.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"

# Two frames: the first begins with a header and a separator inside its command area; a text
# line beginning with ":" starts the next frame; lines before the first frame are ignored.
source_file TWO.EDT 'notes before any frame' ':MAIN' "$sep" "$end" 'main text' ':HELP' "$end" 'help text'
run "" TWO MENUS /C
expect_status 0
expect_out "$(progress MAIN MENUS.DSP)" "$(progress HELP MENUS.DSP)"

# A frame begun by a separator line ends only at the next separator: a ":" line is its own.
source_file SEP.EDT "$sep" ':FIRST' "$end" ':not a header here' "$sep" ':SECOND' "$end"
run "" SEP SEP /C
expect_status 0
expect_out "$(progress FIRST SEP.DSP)" "$(progress SECOND SEP.DSP)"

# A source without frames makes the display file with its version record alone: 91 bytes.
source_file NONE.EDT 'just words' '' 'more words'
run "" NONE NONE /C
expect_status 0
expect_out
printf '\x17\x00\xfd\x42\xff\xff\xfd\x42\xfe\xff\x4fSTRUCTURE\x00\xfd\x45\xfd\x45' >want.dsp
printf '\xfd\x42\xff\xff\xfd\x42\xfe\xff\x4fRepVers\x00\xfd\x45\xfd\x42\xfe\xff1.5a\x00\xfd\x45\xfd\x45' >>want.dsp
printf '\xfd\x58RepVers\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >>want.dsp
printf '\x19\x00\x00\x00\x20\x00\x20\x00\x39\x00\x00\x00' >>want.dsp
cmp NONE.DSP want.dsp || fail "the display file of a source without frames differs from the 91 bytes"

# A compile error: reported with frame and line (the box's text on standard error, since
# there is no terminal), the frame stored all the same, the run going on, exit status 2.
source_file ERR.EDT ':BAD' "$sep" 'BOGUS' "$end" 'text' ':GOOD' "$end" 'fine'
run 'x' ERR ERR /C
expect_status 2
expect_out "$(progress BAD ERR.DSP)" "$(progress GOOD ERR.DSP)"
expect_err_has "Frame: BAD,   Line: 3.BOGUS :"
expect_err_has "unrecognized command"

# A frame without a name cannot be stored: reported, no progress line, exit status 2. Without
# a terminal the compile error waits for no key; the error query after it reads C.
source_file NONAME.EDT "$sep" "$end" 'nameless' "$sep" ':NAMED' "$end"
run 'C' NONAME NONAME /C
expect_status 2
expect_out "$(progress NAMED NONAME.DSP)"
expect_err_has "Can't add to file frame: "

# A frame too large to compile is named on standard error, nothing is stored for it, the run
# goes on and ends with exit status 2.
{
  printf ':BIG\r\n%s\r\n%s\r\n' "$sep" "$end"
  for ((i = 0; i < 700; i++)); do printf '%0100d\r\n' 0; done
  printf ':SMALL\r\n%s\r\nfine\r\n' "$end"
} >BIG.EDT
run 'C' BIG BIG /C
expect_status 2
expect_out "$(progress SMALL BIG.DSP)"
expect_err_has "Frame BIG not compiled: Too little memory"
if grep -qa 'OBIG' BIG.DSP; then fail "a record was stored for BIG"; fi

# A second run replaces a frame of the same name: the file holds the newer one.
source_file V1.EDT ':MENU' "$end" 'first version'
source_file V2.EDT ':MENU' "$end" 'second version, longer than the first'
run "" V1 REPL /C
expect_status 0
run "" V2 REPL /C
expect_status 0
expect_out "$(progress MENU REPL.DSP)"
grep -qa 'second version' REPL.DSP || fail "the frame was not replaced"
if grep -qa 'first version' REPL.DSP; then fail "the old frame was kept after compaction"; fi

# A display file of another version is made anew, after its message, without a question.
cp REPL.DSP OLD.DSP
sed -i 's/1\.5a/1.4x/' OLD.DSP
source_file NEW.EDT ':FRESH' "$end"
run 'C' NEW OLD /C
expect_status 0
expect_out "$(progress FRESH OLD.DSP)"
expect_err_has "RecompileDsp"
grep -qa '1\.5a' OLD.DSP || fail "the display file was not made anew"
if grep -qa 'second version' OLD.DSP; then fail "the old file's frames survived"; fi

# A disk that fills up during the run (a file size limit stands for it): every frame that no
# longer fits is reported, the run goes on to its end with exit status 2, and each frame that
# got its progress line is in the file.
if command -v prlimit >/dev/null; then
  for ((i = 10; i < 70; i++)); do printf ':F%d\r\n%s\r\nThe text of a frame that fills the disk.\r\n' $i "$end"; done >FULL.EDT
  set +e
  (
    trap '' XFSZ
    printf 'C%.0s' $(seq 1 400) | prlimit --fsize=2500 "$prog" FULL FULL /C 2>&1 | cat >out
    exit "${PIPESTATUS[1]}"
  )
  status=$?
  set -e
  expect_status 2
  grep -q "No room to write" out || fail "the full disk was not reported: $(cat out)"
  stored=$(sed -n 's/^ *\(F[0-9]*\) added to FULL\.DSP\.$/\1/p' out)
  [ -n "$stored" ] || fail "no frame was stored before the disk filled"
  for n in $stored; do grep -qa "$n" FULL.DSP || fail "frame $n was reported stored but is not in the file"; done
fi

echo "batch frames: all passed"
