#!/usr/bin/env bash
# Signals at a real terminal (tmux at 80x25): Ctrl-Z and a stop signal sent from outside give
# the terminal back as it was found (main screen, cursor, mouse reporting off, the shell's
# mode) before the program stops; going on (fg, SIGCONT) takes it again, in raw mode, and
# repaints the whole screen; SIGUSR1 and SIGALRM end the program with the terminal restored; a
# file-size limit is reported as a full disk is.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/tmux_common.bash" run
compile_example "$2"

mouse_flags() { tmux -L "$sock" display -p '#{mouse_standard_flag}#{mouse_sgr_flag}'; }
alternate() { tmux -L "$sock" display -p '#{alternate_on}'; }
bar() { printf '0,3 %.0s' $(seq 2 "$1"); echo 0,3; }
start() {
  launch "$build/velbrick --run ORDERS.DSP MAIN"
  wait_for 'F1 shows help'
  wait_cells 14 6 20 "$(bar 20)"
}
# The program is back on its screen, in raw mode: the menu drawn whole, Down moves the bar at
# once, and q ends the run; the shell's list after fg notes status and mode.
goes_on() {
  wait_for 'F1 shows help'
  [ "$(alternate)" = 1 ] || fail "not on the alternate screen after $1"
  [ "$(mouse_flags)" = 11 ] || fail "mouse reporting is not on again after $1: $(mouse_flags)"
  pane | grep -q 'Stopped' && fail "the screen was not repainted after $1"
  wait_cells 14 6 20 "$(bar 20)"
  keys Down
  wait_cells 14 7 20 "$(bar 20)"
  keys q
  restored 0 "the run after $1"
}
# After a stop the shell's list goes on (status 148 = 128 + SIGTSTP) with the terminal as it
# was; then a new mark, and fg from a list that notes status and mode again.
stopped() {
  restored 148 "$1"
  [ "$(mouse_flags)" = 00 ] || fail "mouse reporting is still on after $1"
  keys "clear; cd $tmp; rm -f after; stty -g > before; echo main-screen-mark; fg >/dev/null; echo status=\$?; stty -g > after" Enter
}

# Ctrl-Z, then fg.
start
keys C-z
stopped "Ctrl-Z"
goes_on "fg after Ctrl-Z"

# A stop signal from outside, then fg.
start
kill -TSTP "$(program_pid)"
stopped "kill -TSTP"
goes_on "fg after kill -TSTP"

# A stop the shell does not see (a subshell waits for the program): the terminal is in the
# shell's mode while the program is stopped, not in its raw one; SIGCONT takes it back.
launch "($build/velbrick --run ORDERS.DSP MAIN; true)"
wait_for 'F1 shows help'
pid=$(ps -o pid= --ppid "$(program_pid)" | tr -d ' ')
kill -TSTP "$pid"
for ((i = 0; i < 600; i++)); do [ "$(alternate)" = 0 ] && break; sleep 0.05; done
[ "$(alternate)" = 0 ] || fail "still on the alternate screen after a stop the shell did not see"
tty=$(tmux -L "$sock" display -p '#{pane_tty}')
for ((i = 0; i < 600; i++)); do
  [[ $(ps -o stat= -p "$pid") == T* ]] && [ "$(stty -g -F "$tty")" = "$(cat "$tmp/before")" ] && break
  sleep 0.05
done
[[ $(ps -o stat= -p "$pid") == T* ]] || fail "the program did not stop"
[ "$(stty -g -F "$tty")" = "$(cat "$tmp/before")" ] ||
  fail "the terminal's mode is not the shell's while the program is stopped"
kill -CONT "$pid"
goes_on "SIGCONT after a stop the shell did not see"

# SIGSTOP cannot be caught: the shell writes over the screen and may set its own mode. SIGCONT
# (fg sends it) takes the terminal back in raw mode and repaints everything.
start
kill -STOP "$(program_pid)"
wait_for 'Stopped'
keys "fg >/dev/null; echo status=\$?; stty -g > after" Enter
goes_on "SIGCONT"

# Signals that end the program: the terminal is restored first, the status is 128 + the signal.
for case in USR1:138 ALRM:142 USR2:140 XCPU:152 RTMIN:162; do
  start
  kill -"${case%%:*}" "$(program_pid)"
  restored "${case##*:}" "SIG${case%%:*}"
  [ "$(mouse_flags)" = 00 ] || fail "mouse reporting is still on after SIG${case%%:*}"
done

# A display file that outgrows the file-size limit: the write fails and is reported as the full
# disk it amounts to; any key but C ends the compilation (status 1) with the terminal as it was.
launch "(ulimit -f 4; exec $build/velbrick ORDERS BIG /C)"
wait_for 'No room to write'
keys x
restored 1 "the file-size limit"
echo "signals tmux: passed"
