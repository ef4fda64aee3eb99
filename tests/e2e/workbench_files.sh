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

# A source keeps the line ends it was read with, and its permissions; a new source is written
# with LF.
printf ':ONE\n====================\n--------------------\n one\n' >LF.EDT
printf ':ONE\r\n====================\r\n--------------------\r\n one\r\n' >CRLF.EDT
chmod 640 LF.EDT
for name in LF CRLF; do
  cp "$name.EDT" before
  play "\rfe${altd}$name\ree\0O!$f10"'yx'
  expect_status 0
  [ "$(tr -d '!' <"$name.EDT" | od -c)" = "$(od -c <before)" ] ||
    fail "$name.EDT was written back with other line ends: $(od -c "$name.EDT" | head -3)"
done
[ "$(stat -c %a LF.EDT)" = 640 ] || fail "the saved source lost its permissions: $(stat -c %a LF.EDT)"
play "\rfe${altd}FRESH\ryee$f10"'xy'
expect_status 0
grep -q $'\r' FRESH.EDT && fail "the new source was written with CR LF"
grep -q '^:\[insert name here\]$' FRESH.EDT || fail "the new source lacks its template: $(cat FRESH.EDT)"

# A disk that fills up during a save (here: a file size limit, the program told to go on past
# it): "No room to write.", C goes on, "File error"; the source is as it was, and no piece of
# the new one is left beside it.
cp "$src/examples/orders.edt" ORDERS.EDT
cp ORDERS.EDT before
set +e
(ulimit -f 4; trap '' XFSZ; printf '\rfe\ree!\0Dyc xn' | VB_SCREEN_DUMP= "$prog" ORDERS >out 2>err)
status=$?
set -e
expect_status 0
expect_err_has 'No room to write.'
cmp -s ORDERS.EDT before || fail "a full disk cut the source: $(wc -c <ORDERS.EDT) bytes left"
[ -z "$(ls ORDERS.EDT.* 2>/dev/null)" ] || fail "the cut new file was left: $(ls ORDERS.EDT.*)"

# The status byte of a display file: O closed clean, G being changed (a repair at the next open).
status_byte() { dd if="$1" bs=1 skip=10 count=1 2>/dev/null; }

# A display file given up for another is closed clean, with its index.
cp "$src/examples/orders.edt" ORDERS.EDT
play '\rfe\rceFIRST\ryfdSECOND\ryx' ORDERS
expect_status 0
[ "$(status_byte FIRST.DSP)" = O ] || fail "FIRST.DSP was left being changed"

# Between two actions the display file is clean on disk: after a store, a deletion and a
# compaction (and once it is created) the workbench is killed while it waits for the next key.
# live KEYS ARG...: the workbench with the keys from a pipe kept open, until it waits for the
# key after them; then it is killed.
live() {
  local keys=$1 n
  shift
  n=$(printf '%b' "$keys" | tr -d '\0' | wc -c)  # an extended key is one key of two bytes
  rm -f dump keys.fifo
  mkfifo keys.fifo
  VB_SCREEN_DUMP="$tmp/dump" "$prog" "$@" <keys.fifo >out 2>err &
  local pid=$!
  exec 3>keys.fifo
  printf '%b' "$keys" >&3
  for _ in $(seq 100); do
    grep -q -- "^--- key $((n + 1)) ---" dump 2>/dev/null && break
    sleep 0.05
  done
  grep -q -- "^--- key $((n + 1)) ---" dump || fail "the workbench did not come to key $((n + 1))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  exec 3>&-
}
live '\rfdNEWLIVE\ry' ORDERS
[ "$(status_byte NEWLIVE.DSP)" = O ] || fail "a display file just created was left being changed"
for keys in '\rfe\rcsLIVE\r'"${altd}MAIN\r"'y' '\rfdLIVE\rff'"${altd}MAIN\r" '\rfdLIVE\rfc'; do
  [ -f LIVE.DSP ] || play '\rfe\rceLIVE\ryx' ORDERS
  live "$keys" ORDERS
  [ "$(status_byte LIVE.DSP)" = O ] || fail "after '$keys' the display file was left being changed"
done
stored LIVE.DSP MAIN && fail "MAIN was deleted, but is still stored"

echo "workbench files: all passed"
