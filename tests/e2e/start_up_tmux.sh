#!/usr/bin/env bash
# What the start of `velbrick --run` asks of the system before its first screen, at a real
# terminal (tmux at 80x25), seen through strace: the program loads no shared library (where the
# build links it whole, its own relocations packed where the C library applies them), reads no
# locale files when the locale's name says UTF-8, and the terminal gets the take-over and the
# whole first screen in one write.
set -euo pipefail
build=$(cd "$1" && pwd)
if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
  echo "strace is not installed or may not trace here: skipped"
  exit 77
fi
source "$(dirname "$0")/tmux_common.bash" run
compile_example "$2"

# The leak checker of a sanitized build cannot run under a tracer.
launch "ASAN_OPTIONS=detect_leaks=0 strace -f -s 65536 -e trace=openat,open,write -o $tmp/trace $build/velbrick --run ORDERS.DSP MAIN"
wait_for 'F1 shows help'
keys q
restored 0 "the run under strace"

trace=$tmp/trace
# The sanitizers' run-time needs the shared libraries; every other build of the program here
# links them in, where the terminal library was found as an archive.
if grep -q '^VB_LINKS_STATIC_PIE:INTERNAL=1$' "$build/CMakeCache.txt" &&
  grep -q '^VB_TINFO:FILEPATH=.*\.a$' "$build/CMakeCache.txt" &&
  grep -q '^VB_SANITIZE:BOOL=OFF$' "$build/CMakeCache.txt"; then
  ! grep -E 'open(at)?\(.*("/etc/ld\.so\.cache"|\.so(\.[0-9]+)*")' "$trace" ||
    fail "the program loads shared libraries at its start"
  if grep -q '^VB_RUNS_PACKED_RELOCATIONS:INTERNAL=1$' "$build/CMakeCache.txt" && command -v readelf >/dev/null; then
    readelf -d "$build/velbrick" | grep -q '(RELR)' || fail "the program's relocations are not packed"
  fi
fi
# tmux_common sets LC_ALL=C.UTF-8.
! grep -E 'open(at)?\(.*"/usr/(lib|share)/locale' "$trace" || fail "the program reads locale files at its start"
tty=$(grep -m1 -E 'open(at)?\(.*"/dev/tty"' "$trace" | sed -E 's/.*= ([0-9]+)$/\1/')
[ -n "$tty" ] || fail "the program did not open /dev/tty"
first=$(grep -m1 -E "^[0-9]+ +write\($tty, " "$trace")
case "$first" in
  *'\33[?1049h'*'F1 shows help'*) ;;
  *) fail "the first write to the terminal is not the take-over with the whole first screen: ${first:0:200}" ;;
esac
echo "start up: all passed"
