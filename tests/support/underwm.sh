#!/usr/bin/env bash
# Runs one test program on a virtual X display with a window manager (openbox), as on a
# desktop: focus after menus, pickers and message boxes is then the window manager's, not the
# offscreen platform's. Usage: underwm.sh PROGRAM [ARGS...]
set -u
d=100; while [ -e /tmp/.X$d-lock ] || [ -e /tmp/.X11-unix/X$d ]; do d=$((d+1)); done
Xvfb :$d -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 & xv=$!
trap 'kill $wm $xv 2>/dev/null; wait 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$d ] && break; sleep 0.1; done
DISPLAY=:$d openbox --sm-disable >/dev/null 2>&1 & wm=$!
# openbox takes the display's window management within a moment of starting.
sleep 1
DISPLAY=:$d QT_QPA_PLATFORM=xcb "$@"
