#!/usr/bin/env bash
# The workbench with keys on standard input as DOS key codes: a working session on the example
# (open, compile, edit a frame with an error, fix it, store, show, list, delete, compact, run,
# leave) and the cases of its menus that matter. Snapshots (VB_SCREEN_DUMP) show each screen.
set -euo pipefail
source "$(dirname "$0")/workbench_common.bash"
src=$2

cp "$src/examples/orders.edt" ORDERS.EDT
cp ORDERS.EDT original.edt

# Open the source (ORDERS is offered: the command line's name), then the whole source compiled
# into a display file created on the way; X leaves.
play '\rfe\rce\ryx' ORDERS
expect_status 0
dumped 'Velbrick workbench' 'the menu'
dumped 'Display file (.DSP):' 'the display file question'
for frame in MAIN ORDER ORDERLIST MORE CATALOGUE; do
  stored ORDERS.DSP "$frame" || fail "the whole source compiled, but $frame is not stored"
done
[ ! -s out ] || fail "the workbench wrote to standard output: $(cat out)"

# Edit one frame: a line that is no command makes the try-out fail with the error box; the
# source is not saved. The error also goes to standard error with its line in the file.
header=$(grep -n '^:ORDERLIST' ORDERS.EDT | cut -d: -f1)
keys='\rfe\r'                     # the banner, File, E, ORDERS
keys+="es${altd}ORDERLIST\r"      # Edit, S, the frame's name
keys+="${down}${down}BOGUS\r$f10" # a line above WINDOW, F10 ends the editing
keys+='y'                         # try it out: the error box
keys+='c'                         # a key closes the box
keys+='n'                         # not saved
keys+='xn'                        # leaving: not written either
play "$keys" ORDERS
expect_status 0
dumped 'Write it to its file first?' 'leaving with a changed source'
dumped 'unrecognized command' 'the error box'
dumped 'Frame: ORDERLIST,   Line:' 'the error box'
dumped '3.BOGUS : unrecognized command' 'the error box'
# The frame begins with its separator line, just above the header.
expect_err_has "ORDERS.EDT:$((header + 1)): error: Frame: ORDERLIST,   Line: 3.BOGUS : unrecognized command"
cmp -s ORDERS.EDT original.edt || fail "the source was written although Save was refused"

# The same error, fixed: the line deleted again, tried out (the list frame shows, a key ends
# it), saved, then compiled as the current frame and stored; shown from the display file;
# listed; MORE deleted; the file compacted; the application run from MAIN; X.
keys='\rfe\rfd\r'                                                     # source, display file
keys+="es${altd}ORDERLIST\r${down}${down}BOGUS\r$f10"'y'c'n'           # the error, not saved
keys+="es${altd}ORDERLIST\r${down}${down}${altd}$f10"'y'                # deleted again, tried out
keys+=' '                                                            # the try-out ends
keys+='y'                                                            # saved
keys+="cc"'y'                                                        # compiled, stored
keys+="ds${altd}ORDERLIST\r"' '                                       # shown from the file
keys+="dl$esc"                                                       # listed
keys+="ff${altd}MORE\r"                                              # MORE deleted
keys+='fc'                                                           # compacted
keys+="r${altd}MAIN\r"'q'"$esc"                                      # run from MAIN, Q quits
keys+='x'
play "$keys" ORDERS
expect_status 0
dumped 'No orders have been stored yet.' 'the try-out'
dumped 'Stored frames' 'the list'
never 'RepVers' 'the list'
[ "$(lines ORDERS.EDT)" = "$(lines original.edt)" ] || fail "the saved source differs from the one read"
stored ORDERS.DSP MORE && fail "MORE was deleted but is still stored"
for frame in MAIN ORDER ORDERLIST CATALOGUE; do
  stored ORDERS.DSP "$frame" || fail "$frame is no longer stored"
done

echo "workbench session: all passed"
