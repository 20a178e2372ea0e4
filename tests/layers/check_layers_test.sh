#!/usr/bin/env bash
# The layer check on small trees: a clean one passes, and each rule catches its own breach.
set -uo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# A tree whose includes and links all point down.
make_clean_tree() {
  local t="$1"
  mkdir -p "$t/engine/core" "$t/engine/platform/web" "$t/assets/Orvanta" "$t/assets/Orvanta-samples" \
           "$t/tools/probe" "$t/shell/src/gtk" "$t/shell/src/win"
  printf '#include "engine/core/node.h"\n#include <vector>\n' > "$t/engine/core/node.cpp"
  printf '#include <emscripten/emscripten.h>\n' > "$t/engine/platform/web/gl.cpp"
  printf 'add_library(orvanta_engine_core STATIC core/node.cpp)\n' > "$t/engine/CMakeLists.txt"
  printf '#include "engine/core/node.h"\n' > "$t/assets/Orvanta/light.cpp"
  printf 'add_library(orvanta_lighting STATIC light.cpp)\ntarget_link_libraries(orvanta_lighting PUBLIC orvanta_engine_core)\n' \
    > "$t/assets/Orvanta/CMakeLists.txt"
  printf '#include "assets/Orvanta/light.h"\n' > "$t/assets/Orvanta-samples/demo.cpp"
  printf 'add_library(orvanta_app STATIC demo.cpp)\n' > "$t/assets/Orvanta-samples/CMakeLists.txt"
  printf '#include "assets/Orvanta-samples/demo.h"\n' > "$t/tools/probe/probe.cpp"
  printf 'add_library(orvanta_probe_support STATIC probe.cpp)\n' > "$t/tools/probe/CMakeLists.txt"
  printf '#include <webkit2/webkit2.h>\n' > "$t/shell/src/gtk/window.cpp"
  printf '#include <windows.h>\n#include <WebView2.h>\n' > "$t/shell/src/win/window.cpp"
  printf '#include "shell/src/request.h"\n' > "$t/shell/src/request.cpp"
}

expect() {  # name, expected status, expected text (may be empty), tree
  local name="$1" status="$2" text="$3" tree="$4" out rc
  out=$("$check" "$tree" 2>&1)
  rc=$?
  if [ "$rc" -ne "$status" ] || { [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; }; then
    echo "FAIL $name: status $rc (want $status)"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

make_clean_tree "$tmp/clean"
expect "a clean tree passes" 0 "every include and link points down" "$tmp/clean"

# name | file (relative) | line appended | text the report must hold
while IFS='|' read -r name file line text; do
  t="$tmp/$name"
  make_clean_tree "$t"
  mkdir -p "$(dirname "$t/$file")"
  printf '%s\n' "$line" >> "$t/$file"
  expect "$name" 1 "$text" "$t"
done <<'CASES'
engine-includes-assets|engine/core/node.cpp|#include "assets/Orvanta/light.h"|engine/core/node.cpp:3:
engine-includes-tools|engine/core/node.cpp|#  include "tools/probe/probe.h"|engine/ includes assets/ or tools/
engine-links-demo|engine/CMakeLists.txt|target_link_libraries(orvanta_engine_core PUBLIC orvanta_app)|engine/ links a target of assets/ or tools/
core-includes-emscripten|engine/core/node.cpp|#include <emscripten.h>|a platform's header outside engine/platform/
core-includes-egl|engine/core/console.cpp|#include <EGL/egl.h>|engine/core/console.cpp:1:
lighting-includes-demo|assets/Orvanta/light.cpp|#include "assets/Orvanta-samples/demo.h"|the lighting package includes the demonstration or a tool
lighting-includes-tool|assets/Orvanta/effects/cases.h|#include "tools/probe/probe.h"|assets/Orvanta/effects/cases.h:1:
lighting-links-tool|assets/Orvanta/CMakeLists.txt|target_link_libraries(orvanta_lighting PRIVATE orvanta_probe_support)|links a target of the demonstration or a tool
shell-includes-gtk|shell/src/request.cpp|#include <gtk/gtk.h>|GTK or WebKit outside shell/src/gtk/
shell-includes-glib|shell/src/commands/window.h|#include <glib.h>|shell/src/commands/window.h:1:
shell-includes-windows|shell/src/request.cpp|#include <Windows.h>|Windows outside shell/src/win/
gtk-includes-webview2|shell/src/gtk/window.cpp|#include "WebView2.h"|shell/src/gtk/window.cpp:2:
CASES

# A comment that names a target is not a link.
make_clean_tree "$tmp/comment"
printf '# orvanta_app links this library\n' >> "$tmp/comment/engine/CMakeLists.txt"
expect "a comment naming a target is no link" 0 "" "$tmp/comment"

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
