#!/usr/bin/env bash
# The files the workbench reads and writes: texts edited and saved, sources created, line ends
# kept, and the example that `make run` sets up.
set -euo pipefail
source "$(dirname "$0")/workbench_common.bash"
src=$2
sf7='\0Z' f7='\0A'

# Rewrapping a paragraph leaves the blank line after it in place, on screen and in the file.
printf 'aaa\r\nbbb\r\nccc\r\n\r\nddd\r\n' >T.TXT
play "\rea${altd}T.TXT\r$sf7$f7$f10"'yx'
expect_status 0
[ "$(lines T.TXT | tr '\n' '|')" = 'aaa bbb ccc||ddd|' ] || fail "the rewrapped text is '$(lines T.TXT | tr '\n' '|')'"

# `make run` copies the example only when it is not there yet: the author's edits stay.
mkdir -p fakebuild/example
ln -s "$build/velbrick" fakebuild/velbrick
printf ':MINE\r\n' >fakebuild/example/ORDERS.EDT
set +e
printf '\rx' | VB_SCREEN_DUMP= bash "$src/examples/run.sh" fakebuild >out 2>err
status=$?
set -e
expect_status 0
[ "$(lines fakebuild/example/ORDERS.EDT)" = ':MINE' ] || fail "make run restored the example over the edits"
rm fakebuild/example/ORDERS.EDT
printf '\rx' | VB_SCREEN_DUMP= bash "$src/examples/run.sh" fakebuild >out 2>err || true
cmp -s fakebuild/example/ORDERS.EDT "$src/examples/orders.edt" || fail "make run did not set up the example"

# A new source: No at "Create?" asks for the name again without an error; Yes starts it from
# the template, as batch compilation does, and the question does not call it a display file.
play '\rfeNEW\rnNEW\ryee'"$f10"'xn'
expect_status 0
never 'File error' 'No at Create?'
never 'Uninit.' 'a new source'
never 'display file of this version' 'the question for a new source'
dumped 'There is no file of that name.' 'the question for a new source'
dumped '║:[insert name here]' 'the editor on the new source'

echo "workbench files: all passed"
