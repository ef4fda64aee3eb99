#!/usr/bin/env bash
# `velbrick --picture FILE.DSP FRAME OUT.svg`: the example's main menu as the run shows it
# first, as SVG: well-formed XML, the screen's size in cells, its texts as runs, the box, the
# pointer bar on the first field and the PC's colours; the screen size from VB_SCREEN; names
# that cannot be used, with status 2 and no picture.
set -euo pipefail
source "$(dirname "$0")/batch_common.bash"
src=$2
export LC_ALL=C.UTF-8
unset VB_SCREEN
compile_example "$src"

# check.py SVG COLS ROWS: the picture's facts, one a line, for the shell to compare.
cat >facts.py <<'PY'
import sys, xml.dom.minidom
doc = xml.dom.minidom.parse(sys.argv[1])
svg = doc.documentElement
assert svg.tagName == "svg", svg.tagName
print("size", svg.getAttribute("width"), svg.getAttribute("height"))
print("title", doc.getElementsByTagName("title")[0].firstChild.data)
cw, ch = 9, 18
for t in doc.getElementsByTagName("text"):
    x, y = int(t.getAttribute("x")), int(t.getAttribute("y"))
    text = "".join(n.data for n in t.childNodes)
    print("text", x // cw + 1, y // ch + 1, t.getAttribute("fill"), text.rstrip())
for r in doc.getElementsByTagName("rect"):
    if r.getAttribute("x"):
        print("rect", int(r.getAttribute("x")) // cw + 1, int(r.getAttribute("y")) // ch + 1,
              int(r.getAttribute("width")) // cw, r.getAttribute("fill"))
PY
picture() {
  set +e
  "$prog" --picture "$@" </dev/null >out 2>err
  status=$?
  set -e
}
has() { grep -qxF -- "$1" facts || fail "the picture lacks '$1'; it has:
$(cat facts)"; }

picture ORDERS.DSP MAIN main.svg
expect_status 0
[ -s out ] && fail "the picture mode wrote to standard output: $(cat out)"
[ -s err ] && fail "the picture mode wrote to standard error: $(cat err)"
python3 facts.py main.svg >facts || fail "main.svg is not well-formed SVG: $(head -c 300 main.svg)"
has "size 720 450"
has "title MAIN"
# The box with its caption (YELLOW on BLUE), the texts in LIGHTGREY and BRIGHTWHITE.
has "text 10 3 #FFFF55 ╔══════════════════════════Orders═══════════════════════════╗"
has "text 10 20 #FFFF55 ╚═══════════════════════════════════════════════════════════╝"
has "text 14 4 #FFFFFF Main menu"
has "text 14 7 #FFFFFF L"
has "text 15 7 #AAAAAA   List the orders"
has "text 11 11 #AAAAAA    F1 shows help."
# The pointer bar on the first field: BLACK on CYAN over its 20 cells; the window's BLUE
# around it.
has "text 14 6 #000000 N  New order"
has "rect 14 6 20 #00AAAA"
has "rect 10 6 4 #0000AA"
has "rect 10 3 61 #0000AA"
# The prompt on the status line (row 24), BLACK on CYAN as the frame's PROMPTS colours are.
has "rect 2 24 78 #00AAAA"
grep -q '^text 2 24 #000000 .*Enter selects the highlighted choice' facts ||
  fail "the status line's prompt is missing: $(grep ' 24 ' facts)"

# The order form at another screen size: the stored rectangle stays, the screen grows.
VB_SCREEN=100x30 picture ORDERS.DSP ORDER order.svg
expect_status 0
python3 facts.py order.svg >facts
has "size 900 540"
has "text 3 2 #FFFF55 ┌────────────────────────────────New order─────────────────────────────────┐"
has "rect 14 5 30 #00AAAA"
grep -q '^text 2 29 #000000 .*Who places the order' facts || fail "the prompt is not on row 29"
grep -q '^text [0-9]* 5 .*Customer:' facts || fail "the order form's labels are missing"
# A frame that waits for any key and a display frame without fields are drawn too.
picture ORDERS.DSP ORDERLIST list.svg
expect_status 0
python3 facts.py list.svg >facts
grep -q 'No orders have been stored yet.' facts || fail "the order list's text is missing"

# The README's picture is the one the program draws now.
picture ORDERS.DSP MAIN now.svg
cmp -s now.svg "$src/docs/pictures/main.svg" ||
  fail "docs/pictures/main.svg is not what the program draws; run docs/pictures/draw.sh"

# Names that cannot be used: no picture, status 2, a line on standard error.
picture ORDERS.DSP NOSUCH none.svg
expect_status 2
expect_err_has "velbrick: NOSUCH is not a frame in file ORDERS.DSP."
picture MISSING.DSP MAIN none.svg
expect_status 2
expect_err_has "MISSING.DSP cannot be opened"
picture ORDERS.DSP MAIN nodir/none.svg
expect_status 2
expect_err_has "the picture cannot be written to nodir/none.svg: its directory does not exist."
[ -e none.svg ] && fail "a picture was written for names that cannot be used"
# Nor over the display file drawn, nor through a symbolic link.
cp ORDERS.DSP dsp.before
picture ORDERS.DSP MAIN ORDERS.DSP
expect_status 2
expect_err_has "the picture cannot be written to ORDERS.DSP: it is the display file being drawn."
cmp -s ORDERS.DSP dsp.before || fail "the picture replaced the display file"
ln -sf now.svg link.svg
picture ORDERS.DSP MAIN link.svg
expect_status 2
expect_err_has "the picture cannot be written to link.svg: it is a symbolic link"
[ -L link.svg ] || fail "the symbolic link was replaced"
picture ORDERS.DSP MAIN
expect_status 2
expect_err_has "--picture is not understood here."
echo "frame picture: passed"
