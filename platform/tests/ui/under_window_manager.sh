#!/bin/sh
# Runs a test program inside a private X server of its own (xvfb-run -a)
# with a window manager (openbox) on it, telling the program so through
# ZARV_TEST_X_SERVER and ZARV_TEST_WINDOW_MANAGER. The program starts once
# the manager has taken the screen (its check window is on the root, for
# 30 s at most). Where xvfb-run, Xvfb, openbox or xprop is missing, the
# program runs without an X server and its X tests skip.
#
#   under_window_manager.sh <program> [arguments...]
#
# The screen is 800x600 at 24 bits, or ZARV_TEST_SCREEN (as 1600x1000x24).
for tool in xvfb-run Xvfb openbox xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing (see scripts/packages.txt): the tests under a window manager skip"
    exec env -u DISPLAY "$@"
  fi
done
if [ -z "${ZARV_UNDER_WM_INSIDE:-}" ]; then
  exec xvfb-run -a -s "-screen 0 ${ZARV_TEST_SCREEN:-800x600x24}" env ZARV_UNDER_WM_INSIDE=1 sh "$0" "$@"
fi

# ---- inside the X server --------------------------------------------------------------
home=$(mktemp -d)
# A configuration of openbox's own defaults: with none readable it puts an
# error box in the middle of the screen, over the windows under test.
printf '<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc"/>\n' > "$home/rc.xml"
openbox --sm-disable --config-file "$home/rc.xml" > "$home/openbox.log" 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; rm -rf "$home"' EXIT
up=""
for _ in $(seq 1 300); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    up=1
    break
  fi
  sleep 0.1
done
if [ -z "$up" ]; then
  echo "openbox did not take the screen within 30 s:"
  cat "$home/openbox.log"
  exit 1
fi
env ZARV_TEST_X_SERVER=1 ZARV_TEST_WINDOW_MANAGER=openbox "$@"
