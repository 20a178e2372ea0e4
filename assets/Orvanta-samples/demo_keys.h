// The demonstration's keys, by their KeyboardEvent.key names: the left and right arrows step to
// the previous and next area (as the area buttons do), 1 to 8 go to that area, and L, A, N, S, D,
// B (either case) flip the lighting, ambient, normal-map, shadow, debug-view and light-budget
// switches (I, which opens the light inspector, is the application's: light_inspector.h). Pure
// mapping; DemoController carries the actions out.
#pragma once

#include <optional>
#include <string_view>

#include "assets/Orvanta-samples/controls_state.h"

namespace orvanta::app {

struct DemoKeyAction {
  enum class Kind { Toggle, Step, GoTo } kind = Kind::Toggle;
  DemoSwitch which = DemoSwitch::Lighting;  // Toggle
  int value = 0;                            // Step: -1 or 1; GoTo: the area index, from 0
};

// What `key` does, or nothing for a key the demonstration does not use.
std::optional<DemoKeyAction> demo_key_action(std::string_view key);

}  // namespace orvanta::app
