#!/usr/bin/env bash
# The shell's window under a private Xvfb display: it opens as "main" with the exact title and a
# 1280 x 720 inner size, not maximised; its web view boots the front end served from the
# embedded catalogue (splash screen, then the scene); closing it ends the process with status 0.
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

# The page from the catalogue boots the engine: first the splash screen, whose background is
# rgb(4,9,10), then the scene, which covers most of the window with the lit stone ground.
share_of() {  # share_of SHOT COLOUR: the fraction of the window's pixels of exactly that colour
  # The colour goes to a marker first, so that black itself can be counted too.
  convert "$1" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -alpha off -fill 'rgb(1,254,3)' -opaque "$2" \
    -fill black +opaque 'rgb(1,254,3)' -fill white -opaque 'rgb(1,254,3)' -format '%[fx:mean]' info: 2>/dev/null
}
SHOT="$ARTIFACTS/window.png"
SPLASH_SEEN=0 SCENE_SEEN=0
# Up to 120 s: the sanitizer build's shell under a busy machine is many times slower.
DEADLINE=$((SECONDS + 120))
while [ "$SECONDS" -lt "$DEADLINE" ]; do
  import -window root "$SHOT" 2>/dev/null
  SPLASH=$(share_of "$SHOT" 'rgb(4,9,10)')
  if awk -v s="${SPLASH:-0}" 'BEGIN { exit !(s > 0.5) }'; then
    SPLASH_SEEN=1
    cp "$SHOT" "$ARTIFACTS/window-splash.png"
  elif [ "$SPLASH_SEEN" = 1 ]; then
    # Neither the splash, nor the page background, nor the uncovered black of a wide view.
    OTHER=$(awk -v a="$SPLASH" -v b="$(share_of "$SHOT" 'rgb(51,51,51)')" -v c="$(share_of "$SHOT" 'rgb(0,0,0)')" \
              'BEGIN { print 1 - a - b - c }')
    if awk -v s="$OTHER" 'BEGIN { exit !(s > 0.4) }'; then SCENE_SEEN=1; break; fi
  fi
  sleep 0.25
done
echo "splash seen: $SPLASH_SEEN, scene seen: $SCENE_SEEN (screenshots in $ARTIFACTS)"
[ "$SPLASH_SEEN" = 1 ] || fail "the splash screen did not show"
[ "$SCENE_SEEN" = 1 ] || fail "the scene did not show after the splash screen"

"$CLOSE_WINDOW" "$WINDOW" || fail "could not ask the window to close"
for _ in $(seq 150); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP" 2>/dev/null && fail "the process is still running 15 s after the window closed"
wait "$APP"
STATUS=$?
[ "$STATUS" = 0 ] || fail "exit status $STATUS after closing the window"
echo "PASS"
