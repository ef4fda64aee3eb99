#!/usr/bin/env bash
# --serve's command line: what cannot be used is named on standard error with status 2 before
# anything listens; the internal session option is refused without the server's descriptors;
# --help lists --serve.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"
compile_example "$2"
touch afile

# serve_refused MESSAGE ARG...: status 2, the message on standard error, nothing printed.
serve_refused() {
  local message=$1
  shift
  run '' "$@"
  expect_status 2
  expect_err_has "$message"
  [ ! -s out ] || fail "$* printed $(cat out)"
}
serve_refused "--serve needs a display file and an entry frame" --serve ORDERS.DSP
serve_refused "NOSUCH is not a frame in file ORDERS.DSP." --serve ORDERS.DSP NOSUCH
serve_refused "MISSING.DSP cannot be opened" --serve MISSING.DSP MAIN
serve_refused "--listen localhost:80: not HOST:PORT with a numeric IPv4 or IPv6 address" --serve ORDERS.DSP MAIN --listen localhost:80
serve_refused "--listen 127.0.0.1: not HOST:PORT" --serve ORDERS.DSP MAIN --listen 127.0.0.1
serve_refused "--listen 127.0.0.1:65536: not HOST:PORT" --serve ORDERS.DSP MAIN --listen 127.0.0.1:65536
serve_refused "--max-sessions 0: not a number" --serve ORDERS.DSP MAIN --max-sessions 0
serve_refused "--max-sessions 3x: not a number" --serve ORDERS.DSP MAIN --max-sessions 3x
serve_refused "--idle-timeout -5: not a number" --serve ORDERS.DSP MAIN --idle-timeout -5
serve_refused "--results afile: not a directory" --serve ORDERS.DSP MAIN --results afile
serve_refused "--results nowhere: not a directory" --serve ORDERS.DSP MAIN --results nowhere
serve_refused "--idle-timeout needs a value" --serve ORDERS.DSP MAIN --idle-timeout
serve_refused "--port is not understood here" --serve ORDERS.DSP MAIN --port 80
serve_refused "--set ORDER.NOSUCH=1: NOSUCH is not a field in frame ORDER." --serve ORDERS.DSP MAIN --set ORDER.NOSUCH=1
# The session option without the server's screen descriptor.
set +e
"$prog" --serve-session ORDERS.DSP MAIN </dev/null >out 2>err 3>&-
status=$?
set -e
expect_status 2
expect_err_has "--serve-session is started by --serve, not by hand."

run '' --help
grep -qF 'velbrick --serve FILE.DSP ENTRY' out || fail "--help does not list --serve"
! grep -qF -- '--serve-session' out || fail "--help lists the internal session option"
echo ok
