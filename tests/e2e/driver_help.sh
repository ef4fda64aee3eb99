#!/usr/bin/env bash
# The host's options: --help and -h list every command form and the exit statuses, --version
# names the version the manual page has, an unknown option or a tail too long is refused with
# status 2; the manual page renders without a warning and is installed with the program.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"
src=$2

for opt in --help -h; do
  run '' "$opt"
  expect_status 0
  for form in 'velbrick [SOURCE [DISPLAY]] /C' 'velbrick --run FILE.DSP ENTRY' 'velbrick --help, -h' \
    'velbrick --version' '[--output FILE]' '[--set FRAME.FIELD=VALUE]...' '[--linear]' \
    'velbrick --picture FILE.DSP FRAME OUT.svg' 'velbrick --test FILE.DSP CASES [--update]' 'VB_MOUSE=off' 'VB_CURSOR=follow' 'Exit status:' '  1    ended at an error question' '  2    a frame failed' \
    '  3    the input ended' '  4    --run: the entry frame was left with Esc' '"finished" or "cancelled"' \
    '(- for standard' '  130  interrupted'; do
    grep -qF -- "$form" out || fail "$opt does not list '$form'"
  done
  grep -qx '  velbrick                          the workbench (batch mode when Velbrick.dsp is missing)' out ||
    fail "$opt does not list the workbench"
  [ ! -s err ] || fail "$opt wrote to standard error: $(cat err)"
done

run '' --version
expect_status 0
version=$(sed -n 's/^\.TH VELBRICK 1 "[^"]*" "Velbrick \([^"]*\)".*/\1/p' "$src/docs/velbrick.1")
[ -n "$version" ] || fail "the manual page names no version"
[ "$(cat out)" = "velbrick $version, display files of version 1.5a" ] || fail "--version says $(cat out), the manual $version"

# An option not understood, with two dashes or one, is refused, not taken for a file name.
for opt in --frobnicate -x; do
  run '' "$opt"
  expect_status 2
  expect_err_has "velbrick: $opt is not understood here."
done
long=$(printf 'N%.0s' $(seq 1 130))
run '' "$long" OUT /C
expect_status 2
expect_err_has 'longer than 127 characters'
[ ! -e OUT.DSP ] || fail "a cut command line was run"
# A name holding a blank would be split into two names at it: refused, nothing written.
mkdir -p 'my dir'
printf ':ONE\r\n--------------------\r\nx\r\n' >ONE.EDT
run '' ONE 'my dir/out' /C
expect_status 2
expect_err_has '"my dir/out" holds a blank'
[ ! -e my.DSP ] && [ ! -e 'my dir/out.DSP' ] || fail "a name holding a blank was split and used"
# A name holding a control character (an escape sequence would reach the terminal in every
# progress line) is refused, and shown escaped.
run '' ONE "$(printf 'A\033[2JB')" /C
expect_status 2
expect_err_has '"A\x1b[2JB" holds a control character'
grep -q "$(printf '\033')" err && fail "the escape reached standard error raw"
ls ./A* >/dev/null 2>&1 && fail "a name holding a control character was used: $(ls ./A*)"
# Given at the question, the whole line is the name.
run 'ONE\nmy dir/out\n' /C
expect_status 0
[ -s 'my dir/out.DSP' ] || fail "a name holding a blank given at the question was not used"

# The manual page: no warning from groff, and every section the program's users look for.
if command -v groff >/dev/null; then
  groff -man -Tutf8 -ww -z "$src/docs/velbrick.1" 2>warn || fail "groff failed: $(cat warn)"
  [ ! -s warn ] || fail "the manual page has warnings: $(cat warn)"
  text=$(groff -man -Tutf8 -ww "$src/docs/velbrick.1" 2>/dev/null | sed 's/.\x08//g')
  for section in SYNOPSIS MODES OPTIONS ENVIRONMENT "EXIT STATUS" FILES EXAMPLES VB_SCREEN VB_MEMORY VB_SCREEN_DUMP VB_EMS_PAGES \
    VB_MOUSE VB_CURSOR --output --set --picture; do
    grep -qF -- "$section" <<<"$text" || fail "the manual page lacks $section"
  done
fi

# cmake --install puts the program, its repertoire and the manual page in place.
cmake --install "$build" --prefix "$tmp/inst" >/dev/null
for f in bin/velbrick bin/rprtoire.msg share/man/man1/velbrick.1; do
  [ -f "$tmp/inst/$f" ] || fail "cmake --install did not install $f"
done

echo "help, version and manual page: all passed"
