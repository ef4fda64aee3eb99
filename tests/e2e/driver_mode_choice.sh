#!/usr/bin/env bash
# The choice between batch mode and the workbench: a tail ending in /C or /c is batch; otherwise
# the workbench when its tool display file opens, else batch, asking for the names.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"

source_file SCREENS.EDT ':MENU' "$sep" "$end" 'Main menu'
asked="EdtName:  DspName:  $(progress MENU MENUS.DSP)"

# The built program finds the tool display file beside itself; a copy of it in a directory of
# its own (with the message repertoire, without Velbrick.dsp) has none.
mkdir bare
cp "$prog" "$build/rprtoire.msg" bare/
built=$prog
[ -f "$build/Velbrick.dsp" ] || fail "the build made no Velbrick.dsp beside the program"

# case | program | command line | keys | standard output
while IFS='|' read -r what which args keys want; do
  rm -f MENUS.DSP
  if [ "$which" = bare ]; then prog=$PWD/bare/velbrick; else prog=$built; fi
  # shellcheck disable=SC2086
  run "$keys" $args
  [ "$status" = 0 ] || fail "$what: exit status $status, not 0; stderr: $(cat err)"
  [ "$(cat out)" = "$want" ] || fail "$what: standard output is '$(cat out)', not '$want'"
  [ -f MENUS.DSP ] || fail "$what: no MENUS.DSP (files: $(ls))"
done <<CASES
tail ends in /C|built|SCREENS MENUS /C||$(progress MENU MENUS.DSP)
tail ends in /c after a name|built|SCREENS MENUS.DSP/c||$(progress MENU MENUS.DSP)
no /C and no tool display file|bare||SCREENS\nMENUS\n|$asked
CASES
prog=$built

# No /C with the tool display file: the workbench. Its banner waits for a key, X leaves.
rm -f MENUS.DSP dump
set +e
printf '\rX' | VB_SCREEN_DUMP=dump "$prog" >out 2>err
status=$?
set -e
expect_status 0
[ ! -s out ] || fail "the workbench wrote to standard output: $(cat out)"
grep -qF 'V E L B R I C K' dump || fail "the workbench showed no banner"
grep -qF 'Velbrick workbench' dump || fail "the workbench showed no menu"
[ ! -f MENUS.DSP ] || fail "the workbench compiled in batch mode"

# A file of that name in the current directory that is no display file is unusable: batch.
echo 'not a display file' >Velbrick.dsp
rm -f MENUS.DSP
prog=$PWD/bare/velbrick
run 'SCREENS\nMENUS\n'
expect_status 0
[ "$(cat out)" = "$asked" ] || fail "an unusable tool display file: standard output '$(cat out)'"
rm Velbrick.dsp
prog=$built

# With the run-time-only flag the first word is the application's name: APP X /C is X /C.
for flag in Y y; do
  rm -f MENUS.DSP
  QMV=$flag run "" APP SCREENS MENUS /C
  expect_status 0
  expect_out "$(progress MENU MENUS.DSP)"
done

echo "mode choice: all passed"
