#!/usr/bin/env bash
# velbrick --check: every name in a display file's frames that points nowhere, one line each;
# with an entry frame also the frames not reached and help sequences that lead back.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"
src=$2

# The example is clean, from its entry frame too.
cp "$src/examples/orders.edt" ORDERS.EDT
run "" ORDERS ORDERS /C
for entry in "" MAIN; do
  # shellcheck disable=SC2086
  run "" --check ORDERS.DSP $entry
  expect_status 0
  expect_out ""
done

# Every kind of name pointing nowhere, a frame no chain reaches, a help sequence that leads back.
cat >BAD.EDT <<'SRC'
:MAIN
====================
PARENTFRAME: NOPARENT  NORMALNEXT: NONEXT
FRAMEABOVE: NOABOVE  FRAMEBELOW: NOBELOW  FRAMELEFT: NOLEFT  FRAMERIGHT: LOOPHELP
HELP:{
NOHELP }
FIELDS:{
  (G) 'GO' GOTO NOWHERE
  (D) 'DONE' GOTO SUBMIT
  () 'NAME' STRING HELP NOFIELDHELP
}
--------------------
  #Go#  #Done#  #____#
:LOOPHELP
====================
HELP:{
BACK }
HITANYKEY
--------------------
  Help.
:BACK
====================
HITANYKEY
NORMALNEXT: LOOPHELP
--------------------
  Back again.
:SELF
====================
HITANYKEY
HELP:{
SELF }
--------------------
  Its own help, which leads nowhere back.
:ALONE
====================
HITANYKEY
NORMALNEXT: 0
--------------------
  Never reached.
SRC
run "" BAD BAD /C
expect_status 0
err_names=$(grep -c 'which is no frame of the file' err || true)
[ "$err_names" = 8 ] || fail "batch compilation warned of $err_names names, not 8: $(cat err)"
expect_err_has 'BAD.EDT:1: warning: MAIN: GOTO field GO names NOWHERE, which is no frame of the file'

# A later run into the same file: its names may point at the frames earlier runs stored, and
# only the ones that point at no frame of the file at all are warned of.
cat >MORE.EDT <<'SRC'
:MORE
====================
PARENTFRAME: MAIN  NORMALNEXT: ALONE
FIELDS:{
  (B) 'BACK' GOTO LOOPHELP
  (L) 'LOST' GOTO NOTHERE
}
--------------------
  #Back#  #Lost#
SRC
cp BAD.DSP MORE.DSP
run "" MORE MORE /C
expect_status 0
err_names=$(grep -c 'which is no frame of the file' err || true)
[ "$err_names" = 1 ] || fail "the later run warned of $err_names names, not 1: $(cat err)"
expect_err_has 'MORE.EDT:1: warning: MORE: GOTO field LOST names NOTHERE, which is no frame of the file'
run "" --check BAD.DSP MAIN
expect_status 2
expect_out \
  'BAD.DSP: MAIN: help frame names NOHELP, which is no frame of the file' \
  'BAD.DSP: MAIN: PARENTFRAME names NOPARENT, which is no frame of the file' \
  'BAD.DSP: MAIN: NORMALNEXT names NONEXT, which is no frame of the file' \
  'BAD.DSP: MAIN: FRAMEABOVE names NOABOVE, which is no frame of the file' \
  'BAD.DSP: MAIN: FRAMEBELOW names NOBELOW, which is no frame of the file' \
  'BAD.DSP: MAIN: FRAMELEFT names NOLEFT, which is no frame of the file' \
  'BAD.DSP: MAIN: GOTO field GO names NOWHERE, which is no frame of the file' \
  'BAD.DSP: MAIN: help frame of field NAME names NOFIELDHELP, which is no frame of the file' \
  'BAD.DSP: ALONE: no chain of names reaches it from MAIN' \
  'BAD.DSP: LOOPHELP: the help sequence from BACK leads back to LOOPHELP, where the run-time stops it' \
  'BAD.DSP: SELF: no chain of names reaches it from MAIN'

# A name without an extension is the display file's, as --run takes it.
run "" --check BAD MAIN
expect_status 2
grep -qx 'BAD.DSP: SELF: no chain of names reaches it from MAIN' out || fail "--check BAD did not check BAD.DSP: $(cat out err)"

# A file that is no display file, and a command line without the file.
echo 'no display file' >NOT.DSP
run "" --check NOT.DSP
expect_status 2
expect_err_has 'NOT.DSP cannot be opened as a display file'
run "" --check
expect_status 2

echo "link check: all passed"
