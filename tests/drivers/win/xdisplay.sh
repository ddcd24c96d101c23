#!/bin/sh
# Runs a command on a private X display (Xvfb, 1280x1024) with a window manager (openbox), the
# way a player's desktop has one: full-screen and geometry behaviour depends on it. Exits 77
# (a skip) when Xvfb or openbox is not installed.
command -v Xvfb >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1 || exit 77
fifo=$(mktemp -u) && mkfifo "$fifo" || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xpid=$!
read -r num <"$fifo"
rm -f "$fifo"
[ -n "$num" ] || { kill "$xpid" 2>/dev/null; exit 1; }
export DISPLAY=":$num" QT_QPA_PLATFORM=xcb
openbox >/dev/null 2>&1 &
wpid=$!
sleep 1
"$@"
status=$?
kill "$wpid" "$xpid" 2>/dev/null
wait "$wpid" "$xpid" 2>/dev/null
exit $status
