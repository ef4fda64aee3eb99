#!/usr/bin/env bash
# The editor files for display source: Vim detects .EDT files, loads the syntax without an
# error and tells header lines, commands, comments and field marks apart.
set -euo pipefail
src=$(cd "$2" && pwd)
command -v vim >/dev/null || { echo "no vim: skipped"; exit 0; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
printf '%s\r\n' ':MENU' '====================' 'PARENTFRAME: MAIN (* a (* nested *) comment *)' \
  '--------------------' '  Name: #______#' >MENU.EDT
# group of the character at line, column
vim -u NONE -N -Es -i NONE \
  -c "set rtp^=$src/editors/vim" -c 'filetype on' -c 'syntax on' -c "runtime ftdetect/velbrick.vim" \
  -c 'let g:fencs = &fileencodings | e MENU.EDT' \
  -c 'let g:out = [&filetype, v:errmsg] | if &fileencodings != g:fencs | call add(g:out, "fileencodings left at " . &fileencodings) | endif' \
  -c 'for [l, c] in [[1, 2], [2, 1], [3, 1], [3, 22], [5, 9]] | call add(g:out, synIDattr(synID(l, c, 1), "name")) | endfor' \
  -c 'call writefile(g:out, "result")' -c 'qa!'
want=$(printf '%s\n' velbrick '' velbrickHeader velbrickSeparator velbrickCommand velbrickComment velbrickField)
[ "$(cat result)" = "$want" ] || { echo "FAIL: vim shows"; cat result; exit 1; }
grep -q '^syntax velbrick "\\.(edt|EDT)\$"' "$src/editors/nano/velbrick.nanorc" || { echo "FAIL: nano syntax"; exit 1; }
echo "editor syntax: passed"
