/*
 * Turns a key name into an action by plain comparison, keeping no state: the two named arrows are
 * tested first, then one-character keys, and whatever is left gives an empty optional.
 */
#include "assets/Orvanta-samples/demo_keys.h"

namespace orvanta::app {

std::optional<DemoKeyAction> demo_key_action(std::string_view key) {
  using Kind = DemoKeyAction::Kind;
  if (key == "ArrowLeft") return DemoKeyAction{Kind::Step, DemoSwitch::Lighting, -1};
  if (key == "ArrowRight") return DemoKeyAction{Kind::Step, DemoSwitch::Lighting, 1};
  // The empty string ends here too, so key[0] below always exists.
  if (key.size() != 1) return std::nullopt;
  const char c = key[0];
  // The digit becomes an index from 0: '1' gives 0 and '8' gives 7.
  if (c >= '1' && c <= '8') return DemoKeyAction{Kind::GoTo, DemoSwitch::Lighting, c - '1'};
  switch (c) {
    case 'l': case 'L': return DemoKeyAction{Kind::Toggle, DemoSwitch::Lighting, 0};
    case 'a': case 'A': return DemoKeyAction{Kind::Toggle, DemoSwitch::Ambient, 0};
    case 'n': case 'N': return DemoKeyAction{Kind::Toggle, DemoSwitch::NormalMaps, 0};
    case 's': case 'S': return DemoKeyAction{Kind::Toggle, DemoSwitch::Shadows, 0};
    case 'd': case 'D': return DemoKeyAction{Kind::Toggle, DemoSwitch::DebugView, 0};
    case 'b': case 'B': return DemoKeyAction{Kind::Toggle, DemoSwitch::BudgetView, 0};
    default: return std::nullopt;
  }
}

}  // namespace orvanta::app
