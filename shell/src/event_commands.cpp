/*
 * Turns a page's event commands into calls on the shared EventHub and carries emitted events to
 * pages. Both emits go through deliver(), which asks the hub for matching listeners and sends one
 * message per listener to its window.
 */
#include "shell/src/event_commands.h"

#include <nlohmann/json.hpp>

#include "shell/src/page_wire.h"

namespace orvanta::event_commands {
namespace {

using json = nlohmann::json;

Result<std::string> event_arg(const CommandCall& c) {
  auto event = c.string_arg("event");
  // A failed lookup skips this check and is returned with its own error.
  if (event && !EventHub::valid_event_name(*event)) {
    return c.invalid("\"event\" may hold only letters, digits and \"-/:_\"");
  }
  return event;
}

CommandResult deliver_call(const CommandCall& c, std::optional<std::string_view> target) {
  ORVANTA_COMMAND_TRY(event, event_arg(c));
  const json* payload = c.field("payload");
  deliver(c.services, *event, payload ? *payload : json(nullptr), target);
  return no_answer();
}

}  // namespace

void deliver(ShellServices& services, std::string_view event, const json& payload,
             std::optional<std::string_view> target) {
  // The listeners come as copies and are matched to windows by label, so one whose window has gone
  // finds no entry and is passed over.
  for (const auto& l : services.events.listeners(event, target)) {
    if (OpenWindow* window = services.windows.find(l.window_label)) {
      window->native.send_to_page(event_message(l.id, event, payload));
    }
  }
}

CommandResult emit(const CommandCall& c) { return deliver_call(c, std::nullopt); }

CommandResult emit_to(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(target, c.string_arg("target"));
  return deliver_call(c, *target);
}

CommandResult listen(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(event, event_arg(c));
  return json(c.services.events.listen(c.window.label, *event));
}

CommandResult unlisten(const CommandCall& c) {
  const json* id = c.field("id");
  // A negative id such as -1 is stored as a signed number and stops here.
  if (!id || !id->is_number_unsigned()) return c.invalid("\"id\" must be a listener id");
  return json(c.services.events.unlisten(c.window.label, id->get<std::uint64_t>()));
}

}  // namespace orvanta::event_commands
