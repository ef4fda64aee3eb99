#!/usr/bin/env bash
# File errors name the file and what is wrong with it ("is a directory", "is read-only", "not
# found"), in batch compilation and when a display file is run, checked or drawn. Without a
# terminal nothing is asked and nothing is made; the status is 2.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"

source_file GOOD.EDT ':MENU' "$end" 'Main menu'
# File errors name the file and what is wrong with it, ask nothing without a terminal, make
# nothing and end with status 2: a source or display file that is a directory, a display file
# that is read-only or in a directory that is not there, a source that is not there.
mkdir DIR.EDT DIR.DSP
source_file RO.EDT ':RO' "$end" 'fine'
run '' RO RO /C
chmod a-w RO.DSP
cp RO.DSP RO.kept
# arguments | the one line on standard error
while IFS='|' read -r args want; do
  rm -f OUT.DSP
  # shellcheck disable=SC2086
  run 'yC\n' $args
  expect_status 2
  [ "$(cat err)" = "$want" ] || fail "$args: standard error is not '$want': $(cat err)"
  [ "$(cat out)" = "" ] || fail "$args: a question was asked or a frame stored: $(cat out)"
  [ ! -e OUT.DSP ] || fail "$args: a display file was made"
done <<CASES
DIR OUT /C|DIR.EDT: is a directory
GOOD DIR /C|DIR.DSP: is a directory
GOOD RO /C|RO.DSP: is read-only
GOOD NODIR/OUT /C|NODIR/OUT.DSP: is in a directory that is not found
MISSING OUT /C|MISSING.EDT: not found
CASES
cmp -s RO.DSP RO.kept || fail "the read-only display file was changed"
[ ! -e MISSING.EDT ] || fail "a source was made for a missing one"


# The run-time's names: a display file that is a directory or is not there, and the version
# record, which is stored beside the frames but is none.
mkdir -p DIR.DSP
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  run '' $args
  expect_status 2
  [ "$(cat err)" = "$want" ] || fail "$args: standard error is not '$want': $(cat err)"
done <<CASES
--run DIR.DSP MENU|velbrick: DIR.DSP cannot be opened as a display file: is a directory.
--run NOSUCH MENU|velbrick: NOSUCH.DSP cannot be opened as a display file: not found.
--check DIR.DSP|velbrick: DIR.DSP cannot be opened as a display file: is a directory.
--picture NOSUCH.DSP MENU x.svg|velbrick: NOSUCH.DSP cannot be opened as a display file: not found.
--run RO.DSP RepVers|velbrick: RepVers is not a frame in file RO.DSP.
CASES

echo "file errors: all passed"
