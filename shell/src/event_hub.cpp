/*
 * Keeps the listeners of all windows in one vector, in the order they were added. Lookups scan it
 * from front to back, which is what makes the results oldest first.
 */
#include "shell/src/event_hub.h"

#include <algorithm>
#include <cctype>

namespace orvanta {

bool EventHub::valid_event_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

std::uint64_t EventHub::listen(std::string_view window_label, std::string_view event) {
  listeners_.push_back({next_id_, std::string(window_label), std::string(event)});
  return next_id_++;
}

bool EventHub::unlisten(std::string_view window_label, std::uint64_t id) {
  const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [&](const Listener& l) { return l.id == id && l.window_label == window_label; });
  if (it == listeners_.end()) return false;
  // Erasing shifts the later listeners down and so keeps their order.
  listeners_.erase(it);
  return true;
}

std::vector<EventHub::Listener> EventHub::listeners(std::string_view event,
                                                    std::optional<std::string_view> window_label) const {
  std::vector<Listener> out;
  for (const auto& l : listeners_) {
    if (l.event == event && (!window_label || l.window_label == *window_label)) out.push_back(l);
  }
  return out;
}

}  // namespace orvanta
