#!/usr/bin/env bash
# Runs one test program on a virtual X display with a window manager (openbox), as on a
# desktop: focus after menus, pickers and message boxes is then the window manager's, not the
# offscreen platform's. Usage: underwm.sh PROGRAM [ARGS...]
set -u
# Xvfb picks a free display itself and names it when it is ready, so tests running side by side
# never race for one display number.
shown=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$shown" >/dev/null 2>&1 & xv=$!
trap 'kill $wm $xv 2>/dev/null; wait 2>/dev/null; rm -f "$shown"' EXIT
wm=
# Up to 30 s, as for openbox below: a server starting beside other work may take its time.
for _ in $(seq 300); do [ -s "$shown" ] && break; sleep 0.1; done
d=$(head -n 1 "$shown")
[ -n "$d" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$d openbox --sm-disable >/dev/null 2>&1 & wm=$!
# The test starts only once openbox has taken the display's window management: it then marks
# the root window (_NET_SUPPORTING_WM_CHECK). On a loaded machine that takes longer than any
# fixed pause; without xprop to ask, a pause must do. An openbox that ended at its start (seen
# now and then when several displays start at once) is started again, up to three times.
if command -v xprop >/dev/null; then
  starts=1
  for _ in $(seq 300); do
    DISPLAY=:$d xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    if ! kill -0 "$wm" 2>/dev/null; then
      [ "$starts" -lt 3 ] || { echo "openbox did not start (3 tries)" >&2; exit 1; }
      starts=$((starts + 1))
      DISPLAY=:$d openbox --sm-disable >/dev/null 2>&1 & wm=$!
    fi
    sleep 0.1
  done
  DISPLAY=:$d xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
    || { echo "openbox did not take the display within 30 s" >&2; exit 1; }
else
  sleep 1
fi
DISPLAY=:$d QT_QPA_PLATFORM=xcb "$@"
