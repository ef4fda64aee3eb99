#!/usr/bin/env bash
# Batch compilation: the command line and console questions choose the files; extensions.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"

source_file SCREENS.EDT ':MENU' "$sep" "$end" 'Main menu'

# The names from the command line, extensions added, in the three spellings of /C.
for args in "SCREENS MENUS /C" "SCREENS MENUS /c" "SCREENS MENUS.DSP/C"; do
  rm -f MENUS.DSP
  # shellcheck disable=SC2086
  run "" $args
  expect_status 0
  expect_out "$(progress MENU MENUS.DSP)"
  expect_file MENUS.DSP
done

# A word beyond the two names is named as not used; the run goes on.
run "" SCREENS MENUS EXTRA /C
expect_status 0
expect_out "$(progress MENU MENUS.DSP)"
expect_err_has "velbrick: EXTRA is not used: batch compilation takes a source and a display file"

# Only the last component's dot counts: a directory's dot is no extension.
mkdir -p v1.0
cp SCREENS.EDT v1.0/SCREENS.EDT
run "" v1.0/SCREENS v1.0/OUT /C
expect_status 0
expect_out "$(progress MENU v1.0/OUT.DSP)"
expect_file v1.0/OUT.DSP

# Names the host's way: absolute paths, ./ and ../ names (the extension added, since the last
# component has no dot), and "/c" inside a name, which belongs to it. Only a final /C is the
# switch.
mkdir -p home/carl here
cp SCREENS.EDT home/carl/SCREENS.EDT
cp SCREENS.EDT here/SCREENS.EDT
abs=$(pwd)
# case | directory to run in | arguments | the display file made
while IFS='|' read -r what dir args made; do
  rm -f "$made"
  # shellcheck disable=SC2086
  (
    cd "$dir"
    run "" $args
    echo "$status" >"$abs/status"
    [ "$dir" = . ] || mv out err "$abs/"
  )
  status=$(cat status)
  expect_status 0
  [ -f "$made" ] || fail "$what: no $made (stdout: $(cat out); stderr: $(cat err))"
done <<CASES
absolute names|.|$abs/home/carl/SCREENS $abs/home/carl/OUT /C|$abs/home/carl/OUT.DSP
absolute names with the switch written on|.|$abs/home/carl/SCREENS.EDT $abs/home/carl/OUT2.DSP/C|$abs/home/carl/OUT2.DSP
./ names|here|./SCREENS ./OUT /C|here/OUT.DSP
../ names|here|../SCREENS ../UP /c|UP.DSP
a name holding /c|.|home/carl/SCREENS home/carl/X.DSP /C|home/carl/X.DSP
CASES
run "" "$abs/home/carl/SCREENS" "$abs/home/carl/OUT" /C
expect_out "$(progress MENU "$abs/home/carl/OUT.DSP")"

# No names at all: both are asked on the console.
rm -f MENUS.DSP
run 'SCREENS\nMENUS\n' /C
expect_status 0
expect_out "EdtName:  DspName:  $(progress MENU MENUS.DSP)"
expect_file MENUS.DSP

# An empty answer at either name question compiles nothing and is a failure.
run '\n' /C
expect_status 2
expect_out "EdtName:  "
expect_err_has "velbrick: no file name given; nothing compiled"
run '\n' SCREENS /C
expect_status 2
expect_out "DspName:  "

# A source that is not there is named with the reason; without a terminal no new one is
# offered (nobody could write it) and the run fails without making a file.
files() { find . -path ./out -o -path ./err -o -print | sort; }
before=$(files)
run 'y' NOSUCH /C
expect_status 2
expect_out ""
[ "$(cat err)" = "NOSUCH.EDT: not found" ] || fail "the missing source is not named alone: $(cat err)"
[ "$(files)" = "$before" ] || fail "a file was made for a source that was not read: $(diff <(echo "$before") <(files))"

# A source that is not text: 0 bytes before tabs neither stop nor hang the run.
printf ':MENU\r\n%s\r\nab\0\tcd\r\n\t\0\t\r\n' "$end" >BINARY.EDT
set +e
timeout -s KILL 20 "$prog" BINARY BINARY /C </dev/null >out 2>err
status=$?
set -e
expect_status 0
expect_out "$(progress MENU BINARY.DSP)"

# An output name that holds some other file, the source itself say, is not written over: the
# run says so and asks for another name.
cp SCREENS.EDT KEEP.EDT
run 'COUT\n' KEEP KEEP.EDT /C
expect_status 0
expect_err_has "KEEP.EDT is not a display"
cmp -s SCREENS.EDT KEEP.EDT || fail "the source given as the output name was written over"
expect_file OUT.DSP

echo "batch names: all passed"
