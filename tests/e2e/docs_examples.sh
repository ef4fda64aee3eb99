#!/usr/bin/env bash
# Every complete frame that the language description shows (a code block beginning with a
# header line) compiles without a message (the frames they name stand elsewhere, so the link
# check's warnings about them do not count). The complete order frame can be filled in as a
# user would: its caption shows, and the values typed come back in the results.
set -euo pipefail
src=$(cd "$2" && pwd)
source "$(dirname "$0")/batch_common.bash"

awk '
  /^```/ { if (inblock) { inblock = 0; if (file) close(file); file = "" } else { inblock = 1; first = 1 } next }
  inblock && first { first = 0; if ($0 ~ /^:/) { n++; file = sprintf("EX%d.EDT", n) } }
  inblock && file { printf "%s\r\n", $0 > file }
' "$src/docs/language.md"
ls EX*.EDT >/dev/null 2>&1 || fail "no complete frame found in the language description"
for f in EX*.EDT; do
  run '' "$f" "${f%.EDT}.DSP" /C
  expect_status 0
  ! grep -v 'which is no frame of the file$' err || fail "$f from the language description: $(cat err)"
  grep -q ' added to ' out || fail "$f stored no frame"
done

order=$(grep -l "'CUSTOMER'" EX*.EDT | head -1)
[ -n "$order" ] || fail "the language description shows no complete order frame"
# A name, Tab, a quantity, Tab, a price, Tab, Right to the second choice, Tab, a note, F10.
printf 'Ann Smith\t42\t3.50\t\0M\tfirst note\0D' |
  VB_SCREEN_DUMP=screen.txt "$prog" --run "${order%.EDT}.DSP" ORDER --output res.json >out 2>err ||
  fail "the order frame's run failed: $(cat err)"
got=$(python3 -c 'import json, sys; print(json.dumps(json.load(open(sys.argv[1]))["frames"]["ORDER"], sort_keys=True))' res.json)
want='{"CASH": "INVOICE", "CUSTOMER": "Ann Smith", "NOTES": ["first note"], "PRICE": "3.50", "QTY": "42"}'
[ "$got" = "$want" ] || fail "the order frame's results differ:
--- got
$got
--- wanted
$want"
grep -q 'Order entry' screen.txt || fail "the order frame's caption is hidden: $(head -30 screen.txt)"
echo "language examples: $(ls EX*.EDT | wc -l) compiled, the order frame filled in"
