#!/usr/bin/env bash
# The shell's window under a private Xvfb display: it opens as "main" with the exact title and a
# 1280 x 720 inner size, not maximised; its web view shows the page served from the embedded
# catalogue; closing it ends the process with status 0.
# Usage: window_test.sh ORVANTA CLOSE_HELPER ARTIFACT_DIR
set -uo pipefail
ORVANTA=$1 CLOSE_WINDOW=$2 ARTIFACTS=$3
source "$(dirname "$0")/xvfb.sh"
need xdotool xprop xwininfo import convert
export LC_ALL=C.UTF-8
mkdir -p "$ARTIFACTS"

start_display
"$ORVANTA" >"$WORK_DIR/stdout.log" 2>"$WORK_DIR/stderr.log" &
APP=$!
CLEANUP_PIDS+=($APP)

fail() {
  echo "FAIL: $*"
  echo "--- orvanta stderr"; tail -n 40 "$WORK_DIR/stderr.log"
  exit 1
}

# GTK also maps nothing for its hidden leader window; the visible one is ours.
WINDOW=$(timeout 30 xdotool search --sync --onlyvisible --name '^orvanta' 2>/dev/null | head -n 1)
[ -n "$WINDOW" ] || fail "no window appeared within 30 s"

TITLE=$(xprop -id "$WINDOW" -notype _NET_WM_NAME | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
[ "$TITLE" = "orvanta(可编辑光照系统)" ] || fail "title is '$TITLE'"

INFO=$(xwininfo -id "$WINDOW")
WIDTH=$(sed -n 's/^ *Width: //p' <<<"$INFO")
HEIGHT=$(sed -n 's/^ *Height: //p' <<<"$INFO")
X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$INFO")
Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$INFO")
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 720 ] || fail "inner size is ${WIDTH}x${HEIGHT}"
if xprop -id "$WINDOW" _NET_WM_STATE | grep -Eq 'MAXIMIZED|FULLSCREEN'; then
  fail "the window opened maximised or full screen"
fi

# The placeholder page paints its body #333: wait until most of the window shows it.
SHOT="$ARTIFACTS/window.png"
SHARE=0
for _ in $(seq 60); do
  import -window root "$SHOT" 2>/dev/null
  SHARE=$(convert "$SHOT" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -alpha off \
            -fill black +opaque 'rgb(51,51,51)' -fill white -opaque 'rgb(51,51,51)' \
            -format '%[fx:mean]' info: 2>/dev/null)
  awk -v s="${SHARE:-0}" 'BEGIN { exit !(s > 0.6) }' && break
  sleep 0.5
done
echo "share of the window showing rgb(51,51,51): $SHARE (screenshot: $SHOT)"
awk -v s="${SHARE:-0}" 'BEGIN { exit !(s > 0.6) }' || fail "the page from the catalogue did not show"

"$CLOSE_WINDOW" "$WINDOW" || fail "could not ask the window to close"
for _ in $(seq 150); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP" 2>/dev/null && fail "the process is still running 15 s after the window closed"
wait "$APP"
STATUS=$?
[ "$STATUS" = 0 ] || fail "exit status $STATUS after closing the window"
echo "PASS"
