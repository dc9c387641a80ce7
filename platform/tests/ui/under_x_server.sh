#!/bin/sh
# Runs a test program inside a private X server of its own (xvfb-run -a),
# telling it so through ZARV_TEST_X_SERVER. Where xvfb-run or Xvfb is
# missing, the program runs without one and its X tests skip.
#
#   under_x_server.sh <program> [arguments...]
#
# The screen is 800x600 at 24 bits, or ZARV_TEST_SCREEN (as 1600x1000x24).
if command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 ${ZARV_TEST_SCREEN:-800x600x24}" env ZARV_TEST_X_SERVER=1 "$@"
fi
echo "xvfb-run or Xvfb is missing (see scripts/packages.txt): the tests under an X server skip"
exec env -u DISPLAY "$@"
