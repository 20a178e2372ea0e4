#!/usr/bin/env bash
# The context thread cannot be created: the process reports "unable to create thread with 8MiB
# stack: <system error>" on stderr and exits with status 101.
#
# The thread's 8 MiB stack is the first large mapping after start-up, so an address-space limit
# (ulimit -v) just above what loading the program needs leaves no room for it. That threshold
# depends on the libraries installed, so it is searched: the lowest limit (to 1 MiB) at which the
# program gets past loading and library start-up is the one where the thread cannot be created.
# No display is given: should the thread start after all, the shell stops at once.
# Usage: thread_failure_test.sh ORVANTA
set -uo pipefail
ORVANTA=$1
WORK_DIR=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-thread-test.XXXXXX")
trap 'rm -rf "$WORK_DIR"' EXIT
export HOME="$WORK_DIR" XDG_DATA_HOME="$WORK_DIR/data" XDG_CACHE_HOME="$WORK_DIR/cache"
unset DISPLAY WAYLAND_DISPLAY

# Runs the program under a limit of $1 MiB; sets STATUS and leaves stderr in $WORK_DIR/stderr.
run_limited() {
  (ulimit -v $(($1 * 1024)) && exec timeout 20 "$ORVANTA") >/dev/null 2>"$WORK_DIR/stderr"
  STATUS=$?
}
# The loader failed (127) or a library died during start-up (a signal): below the threshold.
too_low() { [ "$STATUS" = 127 ] || [ "$STATUS" -gt 128 ]; }

LOW=16 HIGH=16384
run_limited $HIGH
if too_low; then echo "FAIL: the program does not start even with $HIGH MiB (status $STATUS)"; exit 1; fi
while [ $((HIGH - LOW)) -gt 1 ]; do
  MID=$(((LOW + HIGH) / 2))
  run_limited $MID
  if too_low; then LOW=$MID; else HIGH=$MID; fi
done

run_limited $HIGH
REPORT=$(cat "$WORK_DIR/stderr")
echo "limit ${HIGH} MiB: status $STATUS"
echo "$REPORT"
if [ "$STATUS" != 101 ]; then echo "FAIL: exit status $STATUS, expected 101"; exit 1; fi
if ! grep -q "unable to create thread with 8MiB stack: ." <<<"$REPORT"; then
  echo "FAIL: no report that the context thread could not be created"; exit 1
fi
echo "PASS"
