# Shared by the batch compilation tests: a scratch directory, running the program there with
# keys on standard input, and checks that say what went wrong.
build=$(cd "$1" && pwd)
prog="$build/velbrick"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
sep='===================='
end='--------------------'

fail() { echo "FAIL: $*"; exit 1; }

# A source file with CR LF line ends: source NAME LINE...
source_file() {
  local name=$1
  shift
  printf '%s\r\n' "$@" >"$name"
}

# Runs the program with the keys as standard input: run KEYS ARG...; leaves out, err, status.
run() {
  local keys=$1
  shift
  set +e
  printf '%b' "$keys" | VB_SCREEN_DUMP= "$prog" "$@" >out 2>err
  status=$?
  set -e
}

expect_status() { [ "$status" = "$1" ] || fail "exit status $status, not $1; stderr: $(cat err)"; }
expect_out() {  # the whole standard output, a line an argument
  local want
  want=$(printf '%s\n' "$@")
  [ "$(cat out)" = "$want" ] || fail "standard output differs:
--- got
$(cat out)
--- wanted
$want"
}
expect_err_has() { grep -qF -- "$1" err || fail "standard error lacks '$1': $(cat err)"; }
expect_file() { [ -f "$1" ] || fail "no file $1 (files: $(ls))"; }
progress() { printf '%20s added to %s.' "$1" "$2"; }
# The example application compiled into ORDERS.DSP here; $1 is the source directory.
compile_example() {
  cp "$1/examples/orders.edt" ORDERS.EDT
  run "" ORDERS ORDERS /C
  expect_status 0
}
