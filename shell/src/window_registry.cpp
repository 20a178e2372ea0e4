/*
 * Keeps the open windows as separately allocated entries in the order they were added, so the last
 * is the newest and find() is a scan for an exact label. add() does not look at the label itself:
 * check_new_window() has to be asked first for labels to stay unique.
 */
#include "shell/src/window_registry.h"

#include <algorithm>

namespace orvanta {

WindowSettings settings_of(const WindowRecord& record) {
  // The size limits stay unset: they are not taken from the record.
  WindowSettings s;
  s.resizable = record.resizable;
  s.decorated = record.decorations;
  s.closable = record.closable;
  s.maximizable = record.maximizable;
  s.minimizable = record.minimizable;
  s.always_on_top = record.always_on_top;
  return s;
}

OpenWindow& WindowRegistry::add(std::string label, NativeWindow& native, WindowSettings settings) {
  windows_.push_back(std::make_unique<OpenWindow>(OpenWindow{std::move(label), native, std::move(settings)}));
  return *windows_.back();
}

void WindowRegistry::remove(const OpenWindow& window) {
  // Matches by address, not by label. The entry is destroyed here, so the caller's reference is
  // dead afterwards.
  std::erase_if(windows_, [&](const auto& w) { return w.get() == &window; });
}

OpenWindow* WindowRegistry::find(std::string_view label) const {
  const auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w->label == label; });
  return it == windows_.end() ? nullptr : it->get();
}

OpenWindow* WindowRegistry::newest() const { return windows_.empty() ? nullptr : windows_.back().get(); }

std::vector<std::string> WindowRegistry::labels() const {
  std::vector<std::string> out;
  for (const auto& w : windows_) out.push_back(w->label);
  return out;
}

Status check_new_window(const WindowRegistry& open, const WindowRecord& record) {
  const std::string label(record.label);
  if (label.empty()) return Error{ErrorCode::InvalidArgument, "a window needs a label"};
  if (open.find(label)) {
    return Error{ErrorCode::InvalidArgument, "a window labelled \"" + label + "\" is already open"};
  }
  // Written as a negation so that NaN is refused too; width <= 0 would let it through.
  if (!(record.width > 0) || !(record.height > 0)) {
    return Error{ErrorCode::InvalidArgument, "window \"" + label + "\" has no size"};
  }
  return ok_status();
}

}  // namespace orvanta
