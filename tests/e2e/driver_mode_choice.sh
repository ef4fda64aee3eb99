#!/usr/bin/env bash
# The choice between batch mode and the workbench: a tail ending in /C or /c is batch; otherwise
# the workbench when its tool display file opens, else batch. The workbench is not built yet, so
# it says so and compiles in batch mode, asking for the names as batch mode does.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"

source_file SCREENS.EDT ':MENU' "$sep" "$end" 'Main menu'
notice='The workbench is not built yet; batch compilation runs instead.'
asked="EdtName:  DspName:  $(progress MENU MENUS.DSP)"

# The tool display file is itself a display file; a name with a dot keeps its spelling.
run "" SCREENS Velbrick.dsp /C
expect_status 0
expect_file Velbrick.dsp

# case | tool display file | command line | keys | standard output | workbench notice
while IFS='|' read -r what tool args keys want notice_wanted; do
  rm -f MENUS.DSP velbrick.dsp.away
  [ "$tool" = yes ] || mv Velbrick.dsp velbrick.dsp.away
  # shellcheck disable=SC2086
  run "$keys" $args
  [ "$tool" = yes ] || mv velbrick.dsp.away Velbrick.dsp
  expect_status 0
  expect_out "$want" || fail "$what"
  expect_file MENUS.DSP
  if [ "$notice_wanted" = yes ]; then
    expect_err_has "$notice"
  elif grep -qF "$notice" err; then
    fail "$what: the workbench was chosen"
  fi
done <<CASES
tail ends in /C|yes|SCREENS MENUS /C||$(progress MENU MENUS.DSP)|no
tail ends in /c after a name|yes|SCREENS MENUS.DSP/c||$(progress MENU MENUS.DSP)|no
no /C, tool display file there|yes||SCREENS\nMENUS\n|$asked|yes
no /C, tool display file missing|no||SCREENS\nMENUS\n|$asked|no
CASES

# A file of that name that is no display file is unusable: batch, without the notice.
mv Velbrick.dsp velbrick.dsp.away
echo 'not a display file' >Velbrick.dsp
rm -f MENUS.DSP
run 'SCREENS\nMENUS\n'
expect_status 0
expect_out "$asked"
grep -qF "$notice" err && fail "an unusable tool display file chose the workbench"

# With the run-time-only flag the first word is the application's name: APP X /C is X /C.
for flag in Y y; do
  rm -f MENUS.DSP
  QMV=$flag run "" APP SCREENS MENUS /C
  expect_status 0
  expect_out "$(progress MENU MENUS.DSP)"
done

echo "mode choice: all passed"
