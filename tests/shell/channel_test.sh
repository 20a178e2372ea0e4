#!/usr/bin/env bash
# The command channel and the application origin, checked from inside the web view by the
# channel probe (channel_probe.cpp) on a private Xvfb display.
# Then a set-up hook that fails: run_shell answers "Failed to setup app: <the hook's error>".
# Usage: channel_test.sh PROBE
set -uo pipefail
PROBE=$1
source "$(dirname "$0")/xvfb.sh"
start_display
timeout 60 "$PROBE" >"$WORK_DIR/stdout.log" 2>"$WORK_DIR/stderr.log" &
APP=$!
CLEANUP_PIDS+=($APP)
wait "$APP"
STATUS=$?
VERDICT=$(tail -n 1 "$WORK_DIR/stdout.log")
echo "probe: ${VERDICT:-no verdict} (status $STATUS)"
if [ "$STATUS" != 0 ]; then
  echo "--- probe stderr"; tail -n 40 "$WORK_DIR/stderr.log"
  exit 1
fi

timeout 60 "$PROBE" --failing-setup >/dev/null 2>"$WORK_DIR/setup.log"
STATUS=$?
REPORT=$(cat "$WORK_DIR/setup.log")
if [ "$STATUS" != 2 ] || ! grep -qx "Failed to setup app: the probe refuses to set up" <<<"$REPORT"; then
  echo "FAIL: a failing set-up hook gave status $STATUS and: $REPORT"
  exit 1
fi
echo "PASS"
