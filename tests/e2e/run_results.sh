#!/usr/bin/env bash
# Results for the calling program without a terminal: `--run ... --output FILE` writes the last
# command and the named fields of every frame shown as JSON (EDITOR fields as lines, a CHOICE
# group as its chosen field, code page 437 as UTF-8, escapes where JSON needs them); `--set`
# fills fields before their frame is shown, and a setting that cannot be made stops the run
# before anything is shown, with status 2.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"
src=$2
export LC_ALL=C.UTF-8
compile_example "$src"

tab='\t' down='\0P' right='\0M' f2='\0<' f10='\0D'
# go KEYS ARG...: the run from MAIN with the keys; leaves status, out and err.
go() {
  local keys=$1
  shift
  set +e
  printf '%b' "$keys" | "$prog" --run ORDERS.DSP MAIN "$@" >out 2>err
  status=$?
  set -e
}
# The JSON file, checked to be JSON, in a stable form.
json() { python3 -c 'import json, sys; print(json.dumps(json.load(open(sys.argv[1])), ensure_ascii=False, sort_keys=True))' "$1"; }
expect_json() {
  local got want
  got=$(json "$1") || fail "$1 is not JSON: $(cat "$1")"
  want=$(python3 -c 'import json, sys; print(json.dumps(json.loads(sys.argv[1]), ensure_ascii=False, sort_keys=True))' "$2")
  [ "$got" = "$want" ] || fail "the results differ:
--- got
$got
--- wanted
$want"
}

# The order form: a customer with a quote, a backslash and an umlaut typed as code page 437
# (\x81 is ü), 12 typed after the quantity's 7 from outside, the size group moved to LARGE,
# then F10 to the order list, any key back to the menu, the More menu's About, Enter back to
# the menu, Q. The settings fill the price, the notes and the quantity.
go "nA\"n\\\\n \x81 ${tab}12${tab}${tab}${right}${right}${f10}xm${down}${down}\r\rq" \
  --output res.json --set ORDER.PRICE=3.5 --set 'ORDER.NOTES=first line
second "line"' --set 'ORDER . qty=7'
expect_status 0
expect_json res.json '{"command": "", "ended": "finished", "frames": {
  "MAIN": {},
  "ORDER": {"CUSTOMER": "A\"n\\n ü", "QTY": "712", "PRICE": "3.5", "SMALL": "LARGE",
            "NOTES": ["first line", "second \"line\""], "TOTAL": ""},
  "ORDERLIST": {},
  "MORE": {"CATALOGUE": "ABOUT"}, "ABOUT": {}}}'

# A frame shown twice keeps its first place and the values of its last showing; a choice set
# from outside is the one chosen.
go "m\r\033n\033q" --output res.json --set MORE.WHERE=x 2>/dev/null || true
expect_status 2
expect_err_has "--set MORE.WHERE=x: WHERE is not a field in frame MORE."
# MORE: the set ABOUT, Up to CUSTOMER, Esc; the order form, Esc; MORE again, loaded afresh
# with the setting, Esc; Q.
go "m\0H\033n\033m\033q" --output res.json --set MORE.CATALOGUE=about
expect_status 0
expect_json res.json '{"command": "", "ended": "finished", "frames": {"MAIN": {}, "MORE": {"CATALOGUE": "ABOUT"},
  "ORDER": {"CUSTOMER": "", "QTY": "", "PRICE": "", "SMALL": "SMALL", "NOTES": [], "TOTAL": ""}}}'
order=$(python3 -c 'import json, sys; print(" ".join(json.load(open(sys.argv[1]))["frames"]))' res.json)
[ "$order" = "MAIN MORE ORDER" ] || fail "the frames are not in the order first shown: $order"
go "m\0H\033q" --output res.json --set MORE.CATALOGUE=about
expect_status 0
expect_json res.json '{"command": "", "ended": "finished", "frames": {"MAIN": {}, "MORE": {"CATALOGUE": "CUSTOMER"}}}'

# A line longer than a string element's 255 characters, set and typed over: the field shows
# its start, the results hold it whole.
long=$(printf 'x%.0s' {1..300})
go "n${tab}${tab}${tab}${tab}$(printf 'y%.0s' {1..260})${tab}\033q" --output res.json --set "ORDER.NOTES=$long
b"
expect_status 0
expect_json res.json "{\"command\": \"\", \"ended\": \"finished\", \"frames\": {\"MAIN\": {}, \"ORDER\": {\"CUSTOMER\": \"\",
  \"QTY\": \"\", \"PRICE\": \"\", \"SMALL\": \"SMALL\", \"NOTES\": [\"$(printf 'y%.0s' {1..260})${long:260}\", \"b\"],
  \"TOTAL\": \"\"}}}"

# The menu's F10 ends the run with its empty next frame; the field values are as the frame
# was loaded, numbers without their blanks.
go "m${f10}" --output res.json --set CUSTOMER.CREDIT=250
expect_status 0
expect_json res.json '{"command": "", "ended": "finished", "frames": {"MAIN": {}, "MORE": {"CATALOGUE": "CATALOGUE"}}}'

# Arguments echoed in messages show their control characters escaped: a terminal would take an
# escape sequence in them as an order (a new window title, red, a cleared screen, a report of
# the cursor sent back as if typed). Each case: the message wanted, then the arguments.
e=$'\033'
for case in \
  'X\x1b]2;owned\x1b\.DSP cannot be opened|--run|X'"$e"']2;owned'"$e"'\|MAIN' \
  'M\x1b[31m is not a frame in file ORDERS.DSP.|--run|ORDERS.DSP|M'"$e"'[31m' \
  '--set ORDER.CUSTOMER=\x1b[31m: the value |--run|ORDERS.DSP|MAIN|--set|ORDER.CUSTOMER='"$e"'[31m' \
  '--set ORDER\x1b[2J.X=1: ORDER\x1b[2J is not a frame|--run|ORDERS.DSP|MAIN|--set|ORDER'"$e"'[2J.X=1' \
  'written to no\x1b[1mdir/r: its directory|--run|ORDERS.DSP|MAIN|--output|no'"$e"'[1mdir/r' \
  'N\x1b[5mO.DSP cannot be opened|--check|N'"$e"'[5mO' \
  '\x1b[6n is not understood here.|-'"$e"'[6n' \
  '"a b\x1b[0m" holds a blank|ONE|a b'"$e"'[0m'; do
  IFS='|' read -r -a words <<<"$case"
  want=${words[0]}
  set +e
  "$prog" "${words[@]:1}" </dev/null >out 2>err
  set -e
  grep -q "$e" err out && fail "a raw escape reached the terminal for ${words[*]:1}: $(cat -v err out)"
  grep -qF -- "$want" err || fail "the message for ${words[*]:1} lacks '$want': $(cat -v err)"
done

# How the dialogue ended: "finished" by F10, Enter or a command, "cancelled" when the last
# frame was left by Esc, and status 4 when that frame is the entry frame. CREDITMORE is one
# frame that waits for any key; ORDER's parent is MAIN.
esc='\033'
for case in "CREDITMORE:\r:0:finished:0" "CREDITMORE:${f10}:0:finished:0" "CREDITMORE:${esc}:4:cancelled:" \
  "MAIN:${esc}:4:cancelled:" "MAIN:n${esc}${esc}:4:cancelled:" "ORDER:${esc}${esc}:0:cancelled:" \
  "MAIN:q:0:finished:"; do
  IFS=: read -r entry keys want ended command <<<"$case"
  set +e
  printf '%b' "$keys" | "$prog" --run ORDERS.DSP "$entry" --output - >out 2>err
  status=$?
  set -e
  expect_status "$want"
  got=$(python3 -c 'import json, sys; r = json.load(sys.stdin); print(r["ended"] + ":" + r["command"])' <out) ||
    fail "--output - did not write JSON to standard output: $(cat out)"
  [ "$got" = "$ended:$command" ] || fail "$entry with '$keys' ended '$got', not '$ended:$command'"
done

# The exit key twice ends the program: no results are written, and a file of an earlier run
# stays as it was.
echo '{"earlier": true}' >res.json
go "${f2}${f2}" --output res.json
expect_status 1
[ "$(cat res.json)" = '{"earlier": true}' ] || fail "the results of an abandoned run were written"
go "n" --output res.json
expect_status 3
[ "$(cat res.json)" = '{"earlier": true}' ] || fail "the results were written when the input ended"
ls res.json.* >/dev/null 2>&1 && fail "a temporary file was left behind: $(ls res.json.*)"

# Settings that cannot be made: each is named, nothing is shown, no results are written.
rm -f res.json
go "q" --output res.json --set ORDER.QTY=5000 --set NOPE.X=1 --set ORDER.NOSUCH=1 \
  --set ORDER.SMALL=HUGE --set ORDER.FINISH=x --set bad --set "ORDER.CUSTOMER=$(printf 'x%.0s' {1..31})" \
  --set ORDER.CUSTOMER=€ --set ORDER.PRICE=100000 --set 'ORDER.CUSTOMER=a	b' --set "ORDER.NOTES=$(seq 21)"
expect_status 2
for line in \
  "--set ORDER.QTY=5000: the value is not a whole number from 1 to 999." \
  "--set NOPE.X=1: NOPE is not a frame in file ORDERS.DSP." \
  "--set ORDER.NOSUCH=1: NOSUCH is not a field in frame ORDER." \
  "--set ORDER.SMALL=HUGE: the value names no choice of the group (SMALL, MEDIUM, LARGE)." \
  "--set ORDER.FINISH=x: FINISH leads to another frame and holds no value." \
  "--set bad: a setting is written FRAME.FIELD=VALUE." \
  "--set ORDER.CUSTOMER=$(printf 'x%.0s' {1..31}): the value is longer than the field's 30 characters." \
  "--set ORDER.CUSTOMER=€: the value is not UTF-8 or holds a character that code page 437 lacks." \
  "--set ORDER.PRICE=100000: the value is not a number from 0.01 to 99999.99." \
  "--set ORDER.CUSTOMER=a\\tb: the value holds a control character." \
  "--set ORDER.NOTES=1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n9\\n10\\n11\\n12\\n13\\n14\\n15\\n16\\n17\\n18\\n19\\n20\\n21: the value has 21 lines; the field takes at most 20."; do
  expect_err_has "velbrick: $line"
done
[ "$(grep -c . err)" = 11 ] || fail "not one line per bad setting: $(cat err)"
[ -e res.json ] && fail "results were written after bad settings"
# A number is set as the field's entry would take it typed: no point in an INTEGER field, no
# exponent anywhere, and then in range.
for bad in ORDER.QTY=1.5 ORDER.QTY=1e2 ORDER.QTY=2e0 ORDER.QTY=0 ORDER.PRICE=1e-400 \
  ORDER.PRICE=1e400 ORDER.PRICE=1.2.3 ORDER.PRICE=-5; do
  go "q" --output res.json --set "$bad"
  expect_status 2
  expect_err_has "velbrick: --set $bad: the value is not a"
  [ -e res.json ] && fail "results were written after --set $bad"
done
# Taken, a number is in the entry's form: a REAL field's point and place, no leading zeros.
go "n\033q" --output res.json --set ORDER.PRICE=3 --set ORDER.QTY=007
expect_status 0
grep -q '"QTY": "7", "PRICE": "3.0"' res.json || fail "the numbers set are not as the entry makes them: $(cat res.json)"
rm -f res.json
# An output file that cannot be made stops the run before it starts as well.
go "q" --output nodir/res.json
expect_status 2
expect_err_has "velbrick: the results cannot be written to nodir/res.json: its directory does not exist."
# Results go only to a regular file or a new name: a device, a FIFO, a socket, a symbolic link
# (even to a regular file: the rename would replace the link, not write where it points) and
# the display file being run (under any name) are refused before anything is shown, and left
# as they were. (No real device here: a fault would replace it for the whole machine.)
echo '{"target": true}' >target.json
python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("sock")'

ln -sf target.json link.json
rm -f fifo && mkfifo fifo
ln -f ORDERS.DSP hard.json
cp ORDERS.DSP dsp.before
for case in "sock:it is not a regular file" "fifo:it is not a regular file" \
  "link.json:it is a symbolic link; name the file it points to" \
  "ORDERS.DSP:it is the display file being run" "hard.json:it is the display file being run"; do
  target=${case%%:*}
  rm -f dump
  set +e
  printf 'q' | VB_SCREEN_DUMP="$tmp/dump" "$prog" --run ORDERS.DSP MAIN --output "$target" >out 2>err
  status=$?
  set -e
  expect_status 2
  expect_err_has "velbrick: the results cannot be written to $target: ${case#*:}."
  [ ! -e dump ] || fail "the dialogue ran although the results could not go to $target"
done
[ -S sock ] || fail "the socket was replaced"
[ -p fifo ] || fail "the FIFO was replaced"
[ -L link.json ] && [ "$(cat target.json)" = '{"target": true}' ] || fail "the link or its target was changed"
cmp -s ORDERS.DSP dsp.before || fail "the display file was changed"
ls ./*.json.* ./ORDERS.DSP.* >/dev/null 2>&1 && fail "a temporary file was left: $(ls ./*.json.* ./ORDERS.DSP.*)"
rm -f hard.json link.json fifo sock target.json
# Results beyond the file-size limit: the write fails and is reported as the full disk it
# amounts to, instead of the signal ending the program without a word; nothing is left.
# (The message goes through a pipe: a file under the limit could not take it either.)
set +e
printf 'q' | bash -c 'ulimit -f 0; exec "$@"' _ "$prog" --run ORDERS.DSP MAIN --output res.json 2>&1 >/dev/null | cat >err
status=${PIPESTATUS[1]}
set -e
expect_status 2
expect_err_has "velbrick: the results cannot be written to res.json: the disk is full."
ls res.json* >/dev/null 2>&1 && fail "results or a temporary file were left: $(ls res.json*)"
# A name that leaves no room for the temporary file beside it is refused before the run too.
go "" --output "$(printf 'r%.0s' {1..250}).json"
expect_status 2
expect_err_has "velbrick: the results cannot be written to $(printf 'r%.0s' {1..250}).json: its name is too long."
go "q" --output
expect_status 2
expect_err_has "--output is not understood here."
# A display file whose index is damaged is not run, and is left as it is: the message names
# the damage alone (the file is of this version), with status 2.
python3 - <<'PY'
import struct
b = bytearray(open('ORDERS.DSP', 'rb').read())
end = struct.unpack('<i', b[-4:])[0]
b[end + 2 + 26:end + 2 + 28] = b'\xff\xff'  # the first entry's capacity runs past the data
open('DAMAGED.DSP', 'wb').write(b)
PY
cp DAMAGED.DSP damaged.before
set +e
"$prog" --run DAMAGED.DSP MAIN </dev/null >out 2>err
status=$?
set -e
expect_status 2
[ "$(cat err)" = "velbrick: DAMAGED.DSP cannot be run: its index is damaged." ] || fail "the damaged file's message: $(cat err)"
cmp -s DAMAGED.DSP damaged.before || fail "the run changed the damaged file"
echo "run results: passed"
