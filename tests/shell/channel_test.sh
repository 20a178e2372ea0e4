#!/usr/bin/env bash
# The command channel and the application origin, checked from inside the web view by the
# channel probe (channel_probe.cpp) on a private Xvfb display, and that the page's download of a
# file other than the saved scene is refused.
# Again on a private session bus (when dbus-daemon is there): without a status-notifier watcher a
# tray icon is refused with the reason that says so; with the test's watcher it registers, shows
# its title and tool tip, and leaves when the shell ends.
# Then a set-up hook that fails: run_shell answers "Failed to setup app: <the hook's error>".
# Usage: channel_test.sh PROBE WATCHER
set -uo pipefail
PROBE=$1
WATCHER=$2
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
REFUSED="orvanta: download refused: the page may only save Scene_Orvanta.saved.scene, not other.txt"
if ! grep -qxF "$REFUSED" "$WORK_DIR/stderr.log"; then
  echo "FAIL: the page's download of other.txt was not refused; probe stderr:"; tail -n 40 "$WORK_DIR/stderr.log"
  exit 1
fi

# Runs the probe with OPTION and the session bus at ADDRESS; fails the test unless the page passed.
probe_on_bus() {
  local option=$1 address=$2 status verdict
  DBUS_SESSION_BUS_ADDRESS=$address timeout 60 "$PROBE" "$option" \
    >"$WORK_DIR/bus-stdout.log" 2>"$WORK_DIR/bus-stderr.log"
  status=$?
  verdict=$(tail -n 1 "$WORK_DIR/bus-stdout.log")
  echo "probe $option: ${verdict:-no verdict} (status $status)"
  if [ "$status" != 0 ]; then
    echo "--- probe stderr"; tail -n 40 "$WORK_DIR/bus-stderr.log"
    exit 1
  fi
}

# Waits up to 10 s for the line LINE in FILE.
wait_for_line() {
  for _ in $(seq 100); do grep -qx "$2" "$1" && return 0; sleep 0.1; done
  echo "FAIL: no line \"$2\" in $1:"; cat "$1"
  exit 1
}

if command -v dbus-daemon >/dev/null 2>&1; then
  dbus-daemon --session --nofork --nopidfile --print-address=1 >"$WORK_DIR/bus.address" 2>/dev/null &
  CLEANUP_PIDS+=($!)
  for _ in $(seq 50); do [ -s "$WORK_DIR/bus.address" ] && break; sleep 0.1; done
  BUS=$(head -n 1 "$WORK_DIR/bus.address")
  probe_on_bus --private-bus "$BUS"

  DBUS_SESSION_BUS_ADDRESS=$BUS "$WATCHER" >"$WORK_DIR/watcher.log" 2>&1 &
  CLEANUP_PIDS+=($!)
  wait_for_line "$WORK_DIR/watcher.log" ready
  probe_on_bus --watched-bus "$BUS"
  wait_for_line "$WORK_DIR/watcher.log" "registered lamp title=orvanta tooltip=lights status=Active"
  wait_for_line "$WORK_DIR/watcher.log" "gone lamp"
else
  echo "note: dbus-daemon is not installed; the runs on a private session bus are skipped"
fi

timeout 60 "$PROBE" --failing-setup >/dev/null 2>"$WORK_DIR/setup.log"
STATUS=$?
REPORT=$(cat "$WORK_DIR/setup.log")
if [ "$STATUS" != 2 ] || ! grep -qx "Failed to setup app: the probe refuses to set up" <<<"$REPORT"; then
  echo "FAIL: a failing set-up hook gave status $STATUS and: $REPORT"
  exit 1
fi
echo "PASS"
