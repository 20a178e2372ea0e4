#!/usr/bin/env bash
# The layer rules of the tree, checked on the sources: every include and every link points down.
#   - engine/ includes nothing of assets/ or tools/, and links no target defined there;
#   - only engine/platform/ names a platform's headers (Emscripten, EGL, GTK, WebKit, Windows);
#   - the lighting package (assets/Orvanta) includes nothing of the demonstration
#     (assets/Orvanta-samples) or of tools/, and links no target defined there;
#   - shell code outside shell/src/gtk/ includes no GTK, GLib or WebKit header;
#   - shell code outside shell/src/win/ includes no Windows or WebView2 header.
# Prints every breach as file:line: text and exits 1 when there is one; 0 otherwise.
# Usage: tests/layers/check_layers.sh [REPO_ROOT]
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root" || exit 2

breaches=0
report() {  # rule, then grep -n output lines
  local rule="$1" lines="$2"
  [ -z "$lines" ] && return
  echo "layer check: $rule"
  echo "$lines" | sed 's/^/  /'
  breaches=$((breaches + 1))
}

sources() {  # C and C++ sources under the given folders
  find "$@" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.inc' \) 2>/dev/null | sort
}

includes_matching() {  # regex, folders...: include lines naming a matching path
  local pattern="$1"; shift
  local files
  files=$(sources "$@")
  [ -z "$files" ] && return
  # shellcheck disable=SC2086
  grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" $files || true
}

# Targets that a folder's CMakeLists define (add_library / add_executable).
targets_of() {
  find "$@" -name CMakeLists.txt -type f 2>/dev/null | sort |
    xargs -r grep -hoE "add_(library|executable)\([[:space:]]*[A-Za-z0-9_.+-]+" |
    sed -E 's/.*\([[:space:]]*//' | sort -u
}

links_to() {  # folder whose CMakeLists must not name the targets read from stdin
  local folder="$1" target
  local lists
  lists=$(find "$folder" -name CMakeLists.txt -type f | sort)
  [ -z "$lists" ] && return
  while read -r target; do
    [ -z "$target" ] && continue
    # shellcheck disable=SC2086
    grep -nHwE "$target" $lists | grep -vE "^[^:]+:[0-9]+:[[:space:]]*#" || true
  done
}

platform_headers='emscripten|EGL/|gtk/|gdk/|glib|gio/|webkit|libsoup/|JavaScriptCore/|windows\.h|WebView2|X11/'
gtk_headers='gtk/|gdk/|glib|gio/|webkit|libsoup/|JavaScriptCore/'
windows_headers='[Ww]indows\.h|winreg\.h|objbase\.h|shellscalingapi\.h|shlwapi\.h|WebView2|wrl/'

report "engine/ includes assets/ or tools/" "$(includes_matching 'assets/|tools/' engine)"
report "engine/ links a target of assets/ or tools/" "$(targets_of assets tools | links_to engine)"
report "a platform's header outside engine/platform/" \
  "$(includes_matching "$platform_headers" engine | grep -v '^engine/platform/')"
report "the lighting package includes the demonstration or a tool" \
  "$(includes_matching 'assets/Orvanta-samples/|tools/' assets/Orvanta)"
report "the lighting package links a target of the demonstration or a tool" \
  "$(targets_of assets/Orvanta-samples tools | links_to assets/Orvanta)"
report "GTK or WebKit outside shell/src/gtk/" \
  "$(includes_matching "$gtk_headers" shell common | grep -v '^shell/src/gtk/')"
report "Windows outside shell/src/win/" \
  "$(includes_matching "$windows_headers" shell common | grep -v '^shell/src/win/')"

if [ "$breaches" -gt 0 ]; then
  echo "layer check: $breaches rule(s) broken"
  exit 1
fi
echo "layer check: every include and link points down"
