// The open windows of the run: each one's label, its backend window and the settings the shell
// keeps for it.
//
// The backend adds a window once it is built and removes it when the window system has destroyed
// it; shared code finds windows by label (commands, event delivery) and lists them in opening
// order. The settings are the record of what the page and the window record asked for; the
// "window:is-..." queries answer from them, since a window system cannot report all of them back.
// Does not: create or destroy windows, or apply settings (commands do, through NativeWindow).
// Needs context.h for the window record.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "shell/src/context.h"
#include "shell/src/native_window.h"

namespace orvanta {

struct WindowSettings {
  bool resizable = true, decorated = true, closable = true;
  bool maximizable = true, minimizable = true, always_on_top = false;
  std::optional<LogicalSize> min_size, max_size;
};

// The settings a window opens with.
WindowSettings settings_of(const WindowRecord& record);

struct OpenWindow {
  std::string label;
  NativeWindow& native;
  WindowSettings settings;
};

class WindowRegistry {
 public:
  // Registers an open window; its entry keeps its address until it is removed.
  OpenWindow& add(std::string label, NativeWindow& native, WindowSettings settings);
  // Forgets the window.
  void remove(const OpenWindow& window);
  // The open window labelled `label`, or nullptr.
  OpenWindow* find(std::string_view label) const;
  // The window opened last of those still open, or nullptr.
  OpenWindow* newest() const;
  // The labels of the open windows, in opening order.
  std::vector<std::string> labels() const;
  bool empty() const { return windows_.empty(); }

 private:
  std::vector<std::unique_ptr<OpenWindow>> windows_;
};

// Whether a window of `record` may open next to the open ones: it needs a label that no open
// window has, and a size.
Status check_new_window(const WindowRegistry& open, const WindowRecord& record);

}  // namespace orvanta
