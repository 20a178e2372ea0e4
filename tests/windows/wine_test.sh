#!/usr/bin/env bash
# The Windows build (build/windows, make windows) checked under Wine, one check per call:
#   unit         the shell's unit tests as a Windows program (shell_tests.exe), but those of the
#                window
#   window       the window "main" as the backend opens it (AppWindow.*), on a private Xvfb display
#   no-runtime   orvanta.exe on a Windows without the WebView2 runtime: status 101 and the plain
#                report on stderr, nothing on stdout
#   no-web-view  orvanta.exe where the runtime is recorded as installed but the program was built
#                without the WebView2 SDK: its window fails to open, status 101 with that reason
#                (on a private Xvfb display; skipped when the SDK was present)
# Skipped (status 77, with the reason) where Wine or the Windows build is absent. Each check has a
# private Wine prefix under the build folder; WINEDEBUG=-all keeps Wine's own chatter out.
# Usage: wine_test.sh CHECK WINDOWS_BUILD_DIR
set -euo pipefail
check="$1"
build="$2"
source "$(dirname "$0")/../shell/xvfb.sh"

need wine
for exe in orvanta.exe shell_tests.exe; do
  if [ ! -f "$build/$exe" ]; then
    echo "SKIP: $build/$exe is absent: build it with make windows"
    exit $SKIP
  fi
done

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
prefix() {  # name: a private prefix, made once (under a lock: ctest runs checks side by side)
  export WINEPREFIX="$build/wine/$1"
  mkdir -p "$WINEPREFIX"
  exec 9>"$build/wine/$1.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then wineboot -i >/dev/null 2>&1; fi
}
stop_wine() { wineserver -k 2>/dev/null || true; }
# A private display, and the prefix `name` with its server started on that display (a prefix's
# server keeps the display it started with); both end with the check.
with_display() {
  start_display
  prefix "$1"
  trap 'stop_wine; cleanup' EXIT
  stop_wine
}

# Runs orvanta.exe; checks status 101, an empty stdout and exactly the report $1 on stderr (whose
# lines end in CR LF, as the C runtime writes text on Windows).
expect_startup_failure() {
  local want="$1" status=0
  wine "$build/orvanta.exe" >"$WORK_DIR/out" 2>"$WORK_DIR/err" || status=$?
  if [ "$status" -ne 101 ] || [ -s "$WORK_DIR/out" ] || [ "$(tr -d '\r' <"$WORK_DIR/err")" != "$want" ]; then
    echo "FAIL: orvanta.exe ended with status $status (expected 101)"
    echo "stdout:"; cat "$WORK_DIR/out"
    echo "stderr:"; cat "$WORK_DIR/err"
    echo "expected stderr:"; echo "$want"
    exit 1
  fi
  echo "PASS: status 101, $want"
}

case "$check" in
  unit)
    prefix console
    wine "$build/shell_tests.exe" --gtest_brief=1 --gtest_filter=-AppWindow.*
    ;;
  window)
    with_display gui-window
    wine "$build/shell_tests.exe" --gtest_brief=1 --gtest_filter=AppWindow.*
    ;;
  no-runtime)
    prefix console
    expect_startup_failure "Failed to setup app: no WebView2 runtime installed: orvanta shows its window through the Microsoft Edge WebView2 Runtime, which is not installed on this computer (current Windows includes it; it can be installed from Microsoft)"
    ;;
  no-web-view)
    if [ "$(cat "$build/web_view_host.txt" 2>/dev/null)" != "none" ]; then
      echo "SKIP: this orvanta.exe hosts WebView2, which Wine cannot run"
      exit $SKIP
    fi
    with_display gui
    wine reg add 'HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}' \
      /v pv /t REG_SZ /d 120.0.2210.91 /f >/dev/null 2>&1
    expect_startup_failure "Failed to setup app: this orvanta.exe was built without the WebView2 SDK, so it cannot show its web view"
    ;;
  *)
    echo "unknown check $check"; exit 2 ;;
esac
