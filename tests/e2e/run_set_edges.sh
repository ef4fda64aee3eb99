#!/usr/bin/env bash
# `--set` at both sides of each limit of the fields it fills: a STRING field's width, an
# INTEGER's and a REAL's range, an EDITOR field's most lines (a final line end starts no line).
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"
src=$2
export LC_ALL=C.UTF-8
compile_example "$src"

# check SETTING STATUS [FIELD JSON]: the order form shown with the setting and left with Esc;
# with a JSON value, the field's result must be that value.
check() {
  local setting=$1 want=$2 field=${3:-} value=${4:-}
  rm -f res.json
  set +e
  printf 'n\033q' | "$prog" --run ORDERS.DSP MAIN --output res.json --set "$setting" >out 2>err
  status=$?
  set -e
  [ "$status" = "$want" ] || fail "--set '$setting': exit status $status, not $want; stderr: $(cat err)"
  [ -z "$field" ] && return
  python3 - "$field" "$value" <<'PY' || fail "--set '$setting': $field is $(cat res.json)"
import json, sys
got = json.load(open("res.json"))["frames"]["ORDER"][sys.argv[1]]
sys.exit(0 if got == json.loads(sys.argv[2]) else 1)
PY
}

x30=$(printf 'x%.0s' {1..30})
check "ORDER.CUSTOMER=$x30" 0 CUSTOMER "\"$x30\""
check "ORDER.CUSTOMER=${x30}y" 2
check "ORDER.CUSTOMER=" 0 CUSTOMER '""'
check "ORDER.QTY=1" 0 QTY '"1"'
check "ORDER.QTY=0" 2
check "ORDER.QTY=999" 0 QTY '"999"'
check "ORDER.QTY=1000" 2
check "ORDER.PRICE=0.01" 0 PRICE '"0.01"'
check "ORDER.PRICE=0" 2
check "ORDER.PRICE=99999.99" 0 PRICE '"99999.99"'
check "ORDER.PRICE=100000.0" 2
lines20=$(seq 20)
lines20json=$(seq 20 | python3 -c 'import json, sys; print(json.dumps(sys.stdin.read().split()))')
check "ORDER.NOTES=$lines20" 0 NOTES "$lines20json"
check "ORDER.NOTES=$lines20
" 0 NOTES "$lines20json"
check "ORDER.NOTES=$lines20
21" 2
check "ORDER.NOTES=$lines20

" 2
check "ORDER.NOTES=" 0 NOTES '[]'
check "ORDER.NOTES=one" 0 NOTES '["one"]'
check "ORDER.NOTES=
" 0 NOTES '[""]'
echo "PASS"
