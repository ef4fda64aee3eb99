#!/usr/bin/env bash
# The line dialogue with its answers typed at a real terminal (tmux at 80x25): the screen is
# never drawn (no alternate screen, no box on the terminal), the questions go to standard
# output as plain lines, and the terminal is as it was afterwards.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/tmux_common.bash" run_linear
compile_example "$2"

launch "$build/velbrick --run ORDERS.DSP MAIN --linear --output res.json >out"
# Standard output is a file here: what the terminal shows is the typed answers alone.
for ((i = 0; i < 600; i++)); do grep -q '^Menu\.' "$tmp/out" 2>/dev/null && break; sleep 0.05; done
for answer in n 'Zoë' 7; do
  keys "$answer" Enter
  wait_for "^$answer\$"
  [ "$(tmux -L "$sock" display -p '#{alternate_on}')" = 0 ] || fail "the screen was drawn on the terminal"
done
keys '!' Enter
keys q Enter
restored 0 "the line dialogue"
grep -qF '"CUSTOMER": "Zoë", "QTY": "7"' "$tmp/res.json" || fail "the results: $(cat "$tmp/res.json")"
LC_ALL=C grep -qP '[\x00-\x09\x0b-\x1f]' "$tmp/out" && fail "standard output holds a control byte"
grep -qF 'QTY: whole number from 1 to 999.' "$tmp/out" || fail "the questions: $(cat "$tmp/out")"

# A message of the repertoire (a help frame that leads back) goes to standard error even with a
# terminal there, since the box it would stand in is never shown.
printf '%s\r\n' ':A' '====================' 'HELP:{' 'B }' 'FIELDS:{' "  () 'NAME' STRING" '}' \
  '--------------------' 'Name: #          #' ':B' '====================' 'NORMALNEXT: A' 'HITANYKEY' \
  '--------------------' 'It leads back.' >"$tmp/CS.EDT"
(cd "$tmp" && "$build/velbrick" CS CS /C </dev/null >/dev/null)
launch "$build/velbrick --run CS.DSP A --linear >out 2>err"
for answer in '?' '' x; do
  keys "$answer" Enter
  sleep 0.2
done
restored 1 "the message's question"
grep -qF 'CircSeq: Help frames lead back' "$tmp/err" || fail "the message: $(cat "$tmp/err")"
true
