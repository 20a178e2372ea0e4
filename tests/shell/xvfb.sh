# Sourced by the shell tests: a private Xvfb display and a fresh home, both removed on exit.
#   start_display   starts Xvfb on a free display number, exports DISPLAY and the XDG folders
#   SKIP            the exit status that ctest reports as a skipped test
# Every wait is bounded; Xvfb and anything registered in CLEANUP_PIDS are killed on exit.

SKIP=77
CLEANUP_PIDS=()
WORK_DIR=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-shell-test.XXXXXX")

cleanup() {
  local pid i
  # Newest first: the program under test goes before its display.
  for ((i = ${#CLEANUP_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${CLEANUP_PIDS[i]}" 2>/dev/null || true
  done
  for pid in "${CLEANUP_PIDS[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$WORK_DIR"
}
trap cleanup EXIT

need() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed"
      exit $SKIP
    fi
  done
}

# A fresh home: the shell's per-user folders and WebKit's website data land in $WORK_DIR.
fresh_home() {
  export HOME="$WORK_DIR/home"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_RUNTIME_DIR="$WORK_DIR/runtime"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # No accessibility bus and no session bus of the developer's desktop.
  export NO_AT_BRIDGE=1 GDK_BACKEND=x11
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
}

start_display() {
  need Xvfb
  local fd_file="$WORK_DIR/display"
  # -displayfd: Xvfb itself picks a free display number and writes it once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$fd_file" 2>"$WORK_DIR/xvfb.log" &
  CLEANUP_PIDS+=($!)
  for _ in $(seq 100); do
    if [ -s "$fd_file" ]; then break; fi
    sleep 0.1
  done
  if [ ! -s "$fd_file" ]; then
    echo "FAIL: Xvfb did not start"; cat "$WORK_DIR/xvfb.log"; exit 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$fd_file")"
  fresh_home
}
