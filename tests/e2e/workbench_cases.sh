#!/usr/bin/env bash
# The workbench's menus, case by case, with keys on standard input as DOS key codes.
set -euo pipefail
source "$(dirname "$0")/workbench_common.bash"

# Three frames, split at their header lines: MAIN; HELP, a header followed by its text; DONE,
# whose sequence ends with the command "0" (its NORMALNEXT).
cat >APP.EDT <<'SRC'
:MAIN
====================
FIELDS:{
  (G) 'GO' GOTO HELP
}
--------------------
  #Go#
:HELP
The help text, right after the header.
:DONE
====================
HITANYKEY
NORMALNEXT: 0
--------------------
 Done.
SRC
cp APP.EDT original.edt
open='\rfe\rfd\ry'   # banner, the source APP, the display file APP.DSP created

# The whole source compiled; the list box shows the frames in index order, one a row from the
# first, without the version record.
play "${open}ce"'dl'"$esc"'x' APP
expect_status 0
list=$(awk '/Stored frames/ { found = 1 } found' dump | grep -oE '║(RepVers|MAIN|HELP|DONE) ' | tr -d '║ ' | head -4 | tr '\n' ' ')
[ "$list" = "MAIN HELP DONE " ] || fail "the list box rows are '$list'"

# The version record is no frame: deleting it is refused, showing or running it finds nothing.
play "${open}"'ff'"${altd}RepVers\r"' x' APP
expect_status 0
dumped 'RepVers is the display file' 'deleting the version record'
printf 'x' | "$prog" --check APP.DSP >out 2>err || fail "the version record was deleted: $(cat err)"
play "${open}"'r'"${altd}RepVers\r"'\033x' APP
expect_status 0
dumped 'No frame of that name is stored' 'running from the version record'

# A file whose version record is gone (here: renamed) says so, and what mends it.
LC_ALL=C perl -pe 's/RepVers/RepVerx/g' APP.DSP >NOVER.DSP
for mode in --check --run; do
  set +e
  printf 'x' | "$prog" $mode NOVER.DSP MAIN >out 2>err
  status=$?
  set -e
  expect_status 2
  expect_err_has 'NOVER.DSP cannot be run: it has no version record (RepVers); compiling its source again mends it.'
done

# Compile one frame by a name the source does not hold: nothing is shown, no error.
play "${open}cs${altd}NOSUCH\r"'x' APP
expect_status 0
never 'Error' 'compiling an unknown frame'
never 'Store?' 'compiling an unknown frame'

# Esc at a yes/no question is no: the display file is not created.
rm -f APP.DSP
play '\rfe\rfd\r'"$esc"'x' APP
expect_status 0
dumped 'Create?'
[ ! -f APP.DSP ] || fail "Esc at Create? created the display file"

# A frame written as a header followed by its text is found at its own header.
play "${open}es${altd}HELP\r"'\0Dnx' APP
expect_status 0
dumped '║:HELP' 'the editor'
never '║====================' 'the editor on HELP'

# Run from DONE: its command "0" ends the run and the menu comes back without a question.
play "${open}ce"'r'"${altd}DONE\r"' x' APP
expect_status 0
never 'No frame of that name is stored' 'a run ending with "0"'

# Compile the whole source with an error in MAIN: No compiles it again (the same error again),
# Yes without a change goes on with the next frame.
sed 's/^FIELDS:{$/BOGUS\nFIELDS:{/' original.edt >APP.EDT
play "${open}ce"'c''n''c''y'"$f10"'x' APP
expect_status 0
[ "$(grep -c '^APP.EDT:3: error: ' err)" = 2 ] || fail "the error was not reported twice: $(cat err)"
stored APP.DSP DONE || fail "the run went not on to the next frames"
dumped 'Compiled: 2 frames stored in APP.DSP, 1 error.' 'the status line after the run'

# Design a new frame with no current frame: the editor starts on the template; the frame's new
# name enters the source at its end, the frames there stay as they were.
cp original.edt APP.EDT
play "${open}ef"'\0P'"$altd""$home"':NEWONE\r'"$f10"'n''y''x' APP
expect_status 0
dumped ':[insert name here]' 'the editor'
lines APP.EDT | head -n "$(lines original.edt | wc -l)" | cmp -s - <(lines original.edt) ||
  fail "the frames already in the source changed"
lines APP.EDT | tail -n 2 | head -1 | grep -qx ':NEWONE' || fail "the new frame is not at the end: $(lines APP.EDT | tail -4)"

# A frame mended at its compile error is mended in memory only: leaving asks to write the
# source first.
sed 's/^FIELDS:{$/BOGUS\nFIELDS:{/' original.edt >APP.EDT
play "${open}cs${altd}MAIN\r"' y'"$altd$f10"'xy' APP
expect_status 0
dumped 'Write it to its file first?' 'leaving with a mended frame'
lines APP.EDT | cmp -s - <(lines original.edt) || fail "leaving did not write the mended source"

# A frame with an error is no current compiled frame: showing the current frame compiles it
# again and reports the error again, instead of showing what was compiled before the error.
sed 's/^FIELDS:{$/BOGUS\nFIELDS:{/' original.edt >APP.EDT
play "${open}cs${altd}MAIN\r"' n''dc'"$esc"' x' APP
expect_status 0
[ "$(grep -c '^APP.EDT:3: error: ' err)" = 2 ] || fail "the current frame was shown without its error: $(cat err)"

# A frame whose header the compiler refuses, mended at its error, replaces itself in the source.
{ printf '%s\n' '====================' ':[insert name here]' '--------------------'; cat original.edt; } >APP.EDT
play "${open}cs${altd}[insert\r"' y'"$altd"':FIXED\r'"$f10"'xy' APP
expect_status 0
grep -q 'insert name here' APP.EDT && fail "the refused frame stayed in the source: $(lines APP.EDT | head -4)"
[ "$(grep -c '^:FIXED' APP.EDT)" = 1 ] || fail "the mended frame is not in the source once: $(lines APP.EDT | grep -n FIXED)"

# The current frame is the one last looked up or edited: DONE, compiled before and not stored
# (its status line says "Press Any Key To Continue."), is not shown for MAIN looked up after
# it, nor for DONE's lines edited without their HITANYKEY.
cp original.edt APP.EDT
play "${open}cs${altd}DONE\r"'n'"es${altd}MAIN\r$f10"'dc'"$esc"'x' APP
expect_status 0
never 'Press Any Key To Continue.' 'showing the current frame MAIN'
play "${open}cs${altd}DONE\r"'nef'"$down$down$altd$f10"'nndc'"$esc"'xn' APP
expect_status 0
never 'Press Any Key To Continue.' 'showing the edited frame DONE'

# Designed in two rounds, named only in the second: the frame keeps the one place the first
# round gave it. Its error, of no line of the file yet, names the file alone.
cp original.edt APP.EDT
play "${open}ef"'\0Ox'"$f10"'y '"$down$altd$home"':NEWONE\r'"$f10"'ny''x' APP
expect_status 0
grep -q 'insert name here' APP.EDT && fail "the first round's frame stayed in the source: $(lines APP.EDT | tail -6)"
lines APP.EDT | tail -n 2 | head -1 | grep -qx ':NEWONE' || fail "the new frame is not at the end: $(lines APP.EDT | tail -4)"
expect_err_has 'APP.EDT: error: Frame: Unknown,   Line: 2.'

# Esc at "Save the source?" keeps the changed source loaded: leaving still offers to save it.
cp original.edt APP.EDT
play "${open}ee"'Q'"${f10}n"'fe'"$esc"'xy' APP
expect_status 0
[ "$(head -c 2 APP.EDT)" = 'Q:' ] || fail "the changed source was dropped: $(head -2 APP.EDT)"

# A source closed and none opened in its place: a frame designed then starts a new source,
# which is saved under a name asked for, not over the closed one.
cp original.edt APP.EDT
rm -f NEW.EDT
play "${open}fe"'n'"${esc}ef$down$altd$home"':NEWONE\r'"$f10"'ny'"${altd}NEW\r"'x' APP
expect_status 0
cmp -s APP.EDT original.edt || fail "the closed source was written over: $(lines APP.EDT | head -4)"
grep -q '^:NEWONE' NEW.EDT || fail "the new source was not saved as NEW.EDT"

# F2 twice leaves at once with status 1; X leaves with 0.
play "\r$f2$f2" APP
expect_status 1

echo "workbench cases: all passed"
