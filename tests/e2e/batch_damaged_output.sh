#!/usr/bin/env bash
# Batch compilation into a display file that is damaged or written by another program: damage
# is repaired before anything is written, so that every intact frame stays and the file the
# run leaves is whole; a file that another program writes is left to it.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"

# Changes the index entry named $2 of file $1: byte $3 of the entry becomes $4 (decimal).
damage_entry() {
  python3 - "$@" <<'EOF'
import sys
path, name, at, byte = sys.argv[1], sys.argv[2].encode(), int(sys.argv[3]), int(sys.argv[4])
d = bytearray(open(path, 'rb').read())
end = int.from_bytes(d[-4:], 'little')
for e in range(end + 2, len(d) - 4, 28):
    if d[e:e + 20].rstrip(b'\0') == name:
        d[e + at] = byte
        break
else:
    sys.exit('no entry ' + sys.argv[2])
open(path, 'wb').write(d)
EOF
}
# The begin marker of the version record's value is made an illegal marker.
damage_version_block() {
  python3 - "$1" <<'EOF'
import sys
d = bytearray(open(sys.argv[1], 'rb').read())
at = d.find(b'1.5a\0')
d[at - 3] = ord('Q')
open(sys.argv[1], 'wb').write(d)
EOF
}
# Every frame that MAIN leads to is in ORDERS.DSP, and its index checks out.
expect_whole() {
  run '' --check ORDERS.DSP MAIN
  [ "$status" = 0 ] || fail "$1: the file left is not whole (status $status): $(cat err)"
}

compile_example "$2"
cp ORDERS.DSP clean.dsp
source_file ONE.EDT ':ABOUT' "$end" 'One frame compiled on its own.'

# A changed byte of a name that still sorts, in the index of a file recompiled whole, and a
# lost version record, with only one frame compiled: the file is repaired first, the run ends
# as a success, and every frame is still there.
while IFS='|' read -r what source damage; do
  cp clean.dsp ORDERS.DSP
  eval "$damage"
  run 'CCCCN\n' "$source" ORDERS /C
  expect_status 0
  grep -q 'Damaged file' err || fail "$what: the damage was not reported: $(cat err)"
  if grep -q 'older version' err; then fail "$what: taken for another version: $(cat err)"; fi
  expect_whole "$what"
done <<'CASES'
a name in the index|ORDERS|damage_entry ORDERS.DSP MORE 2 4
the version record's name in the index|ONE|damage_entry ORDERS.DSP RepVers 6 122
the version record's position in the index|ONE|damage_entry ORDERS.DSP RepVers 20 26
the version record's block|ONE|damage_version_block ORDERS.DSP
CASES

# A display file locked by another writer is left as it is, with a message that names it, and
# the run fails; a reader still reads it meanwhile.
cp clean.dsp ORDERS.DSP
flock --no-fork ORDERS.DSP sleep 30 &
holder=$!
trap 'kill $holder 2>/dev/null || true; rm -rf "$tmp"' EXIT
for _ in $(seq 50); do
  flock -n ORDERS.DSP true || break
  sleep 0.1
done
run 'C' ORDERS ORDERS /C
expect_status 2
expect_err_has 'ORDERS.DSP is being written'
cmp -s ORDERS.DSP clean.dsp || fail "the locked file was written"
expect_whole "a reader of the locked file"
kill $holder
wait $holder 2>/dev/null || true
run '' ORDERS ORDERS /C
expect_status 0
echo "PASS"
