#!/usr/bin/env bash
# Every complete frame that the language description shows (a code block beginning with a
# header line) compiles without a message (the frames they name stand elsewhere, so the link
# check's warnings about them do not count).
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
echo "language examples: $(ls EX*.EDT | wc -l) compiled"
