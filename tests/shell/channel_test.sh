#!/usr/bin/env bash
# The command channel and the application origin, checked from inside the web view by the
# channel probe (channel_probe.cpp) on a private Xvfb display.
# Again on a private session bus without a status-notifier watcher (when dbus-daemon is there): a
# tray icon is refused with the reason that says so.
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

if command -v dbus-daemon >/dev/null 2>&1; then
  dbus-daemon --session --nofork --nopidfile --print-address=1 >"$WORK_DIR/bus.address" 2>/dev/null &
  CLEANUP_PIDS+=($!)
  for _ in $(seq 50); do [ -s "$WORK_DIR/bus.address" ] && break; sleep 0.1; done
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK_DIR/bus.address") timeout 60 "$PROBE" --private-bus \
    >"$WORK_DIR/bus-stdout.log" 2>"$WORK_DIR/bus-stderr.log"
  STATUS=$?
  VERDICT=$(tail -n 1 "$WORK_DIR/bus-stdout.log")
  echo "probe on a private bus: ${VERDICT:-no verdict} (status $STATUS)"
  if [ "$STATUS" != 0 ]; then
    echo "--- probe stderr"; tail -n 40 "$WORK_DIR/bus-stderr.log"
    exit 1
  fi
else
  echo "note: dbus-daemon is not installed; the run on a private session bus is skipped"
fi

timeout 60 "$PROBE" --failing-setup >/dev/null 2>"$WORK_DIR/setup.log"
STATUS=$?
REPORT=$(cat "$WORK_DIR/setup.log")
if [ "$STATUS" != 2 ] || ! grep -qx "Failed to setup app: the probe refuses to set up" <<<"$REPORT"; then
  echo "FAIL: a failing set-up hook gave status $STATUS and: $REPORT"
  exit 1
fi
echo "PASS"
