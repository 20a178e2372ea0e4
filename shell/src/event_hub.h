// The event listeners of every window: which listener of which window waits for which event.
//
// An event name is non-empty and made of letters, digits and "-/:_". Listener ids count up from 1
// for the whole run and are never reused. A window may remove only its own listeners.
// Does not: deliver events (the "event:" commands hand them to the windows' pages), or forget the
// listeners of a window that closes.
// Needs nothing beyond the standard library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

class EventHub {
 public:
  struct Listener {
    std::uint64_t id;
    std::string window_label;
    std::string event;
  };
  // Whether `name` may name an event.
  static bool valid_event_name(std::string_view name);

  // Adds a listener of `event` for the window and answers its id.
  std::uint64_t listen(std::string_view window_label, std::string_view event);
  // Removes the window's listener `id`; false when the window has no listener of that id.
  bool unlisten(std::string_view window_label, std::uint64_t id);
  // The listeners of `event`, of every window or only of `window_label`, oldest first.
  std::vector<Listener> listeners(std::string_view event,
                                  std::optional<std::string_view> window_label = std::nullopt) const;

 private:
  std::uint64_t next_id_ = 1;
  std::vector<Listener> listeners_;
};

}  // namespace orvanta
