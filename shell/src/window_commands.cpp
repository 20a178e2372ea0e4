#include "shell/src/window_commands.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace orvanta {
namespace {

using json = nlohmann::json;

json to_json(PhysicalSize s) { return {{"width", s.width}, {"height", s.height}}; }
json to_json(PhysicalPosition p) { return {{"x", p.x}, {"y", p.y}}; }
json to_json(const std::optional<MonitorInfo>& m) {
  if (!m) return nullptr;
  return {{"name", m->name},
          {"position", to_json(m->position)},
          {"size", to_json(m->size)},
          {"scaleFactor", m->scale_factor}};
}

NativeWindow& native(const CommandCall& c) { return c.window.native; }
WindowStatus status(const CommandCall& c) { return c.window.native.status(); }
WindowSettings& settings(const CommandCall& c) { return c.window.settings; }

std::optional<MonitorInfo> monitor_at(const MonitorLayout& layout, std::optional<std::size_t> i) {
  if (!i || *i >= layout.monitors.size()) return std::nullopt;
  return layout.monitors[*i];
}
std::optional<MonitorInfo> primary_of(const MonitorLayout& layout) { return monitor_at(layout, layout.primary); }
// When the window system cannot tell which monitor holds the window, the primary one does.
std::optional<MonitorInfo> current_of(const MonitorLayout& layout) {
  auto current = monitor_at(layout, layout.current);
  return current ? current : primary_of(layout);
}

CommandResult set_flag(const CommandCall& c, WindowFlag flag, bool on) {
  native(c).set_flag(flag, on);
  return no_answer();
}

CommandResult set_flag_from_value(const CommandCall& c, WindowFlag flag) {
  ORVANTA_COMMAND_TRY(on, c.bool_arg("value"));
  return set_flag(c, flag, *on);
}

CommandResult toggle_maximized(const CommandCall& c) {
  return set_flag(c, WindowFlag::Maximized, !status(c).maximized);
}

CommandResult set_size_limit(const CommandCall& c, std::optional<LogicalSize> WindowSettings::*limit) {
  ORVANTA_COMMAND_TRY(size, c.optional_size_arg("size"));
  settings(c).*limit = *size;
  native(c).set_size_limits(settings(c).min_size, settings(c).max_size);
  return no_answer();
}

}  // namespace

namespace window_commands {

// --- queries ------------------------------------------------------------------------------------

CommandResult list(const CommandCall& c) { return json(c.services.windows.labels()); }
CommandResult title(const CommandCall& c) { return json(status(c).title); }
CommandResult scale_factor(const CommandCall& c) { return json(status(c).scale_factor); }
CommandResult inner_position(const CommandCall& c) { return to_json(status(c).inner_position); }
CommandResult outer_position(const CommandCall& c) { return to_json(status(c).outer_position); }
CommandResult inner_size(const CommandCall& c) { return to_json(status(c).inner_size); }
CommandResult outer_size(const CommandCall& c) { return to_json(status(c).outer_size); }
CommandResult is_fullscreen(const CommandCall& c) { return json(status(c).fullscreen); }
CommandResult is_minimized(const CommandCall& c) { return json(status(c).minimized); }
CommandResult is_maximized(const CommandCall& c) { return json(status(c).maximized); }
CommandResult is_focused(const CommandCall& c) { return json(status(c).focused); }
CommandResult is_visible(const CommandCall& c) { return json(status(c).visible); }
CommandResult is_decorated(const CommandCall& c) { return json(settings(c).decorated); }
CommandResult is_resizable(const CommandCall& c) { return json(settings(c).resizable); }
CommandResult is_maximizable(const CommandCall& c) { return json(settings(c).maximizable); }
CommandResult is_minimizable(const CommandCall& c) { return json(settings(c).minimizable); }
CommandResult is_closable(const CommandCall& c) { return json(settings(c).closable); }
CommandResult is_always_on_top(const CommandCall& c) { return json(settings(c).always_on_top); }

CommandResult current_monitor(const CommandCall& c) { return to_json(current_of(native(c).monitors())); }
CommandResult primary_monitor(const CommandCall& c) { return to_json(primary_of(native(c).monitors())); }

CommandResult available_monitors(const CommandCall& c) {
  json list = json::array();
  for (const auto& m : native(c).monitors().monitors) list.push_back(to_json(m));
  return list;
}

CommandResult monitor_from_point(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(x, c.number_arg("x"));
  ORVANTA_COMMAND_TRY(y, c.number_arg("y"));
  for (const auto& m : native(c).monitors().monitors) {
    if (*x >= m.position.x && *y >= m.position.y && *x < m.position.x + m.size.width &&
        *y < m.position.y + m.size.height) {
      return to_json(m);
    }
  }
  return json(nullptr);
}

CommandResult theme(const CommandCall& c) { return json(native(c).theme() == Theme::Dark ? "dark" : "light"); }

// --- changes ------------------------------------------------------------------------------------

CommandResult internal_toggle_maximize(const CommandCall& c) {
  // The title bar's double click: only a window the user may resize and maximise.
  if (!settings(c).resizable || !settings(c).maximizable) return no_answer();
  return toggle_maximized(c);
}

CommandResult toggle_maximize(const CommandCall& c) { return toggle_maximized(c); }

CommandResult set_title(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(title, c.string_arg("title"));
  native(c).set_title(*title);
  return no_answer();
}

CommandResult set_size(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(w, c.length_arg("width"));
  ORVANTA_COMMAND_TRY(h, c.length_arg("height"));
  native(c).resize(*w, *h);
  return no_answer();
}

CommandResult set_position(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(x, c.position_arg("x"));
  ORVANTA_COMMAND_TRY(y, c.position_arg("y"));
  native(c).move(*x, *y);
  return no_answer();
}

CommandResult center(const CommandCall& c) {
  const auto monitor = current_of(native(c).monitors());
  if (!monitor) return no_answer();
  const double s = monitor->scale_factor;
  const PhysicalSize outer = status(c).outer_size;
  // Whole logical pixels, cut towards zero: the frame may sit half a pixel left of the middle.
  native(c).move(std::trunc((monitor->position.x + (monitor->size.width - outer.width) / 2) / s),
                 std::trunc((monitor->position.y + (monitor->size.height - outer.height) / 2) / s));
  return no_answer();
}

CommandResult close(const CommandCall& c) {
  native(c).close();
  return no_answer();
}

CommandResult destroy(const CommandCall& c) {
  // The window's entry is gone once this returns; nothing may touch `c.window` afterwards.
  native(c).destroy();
  return no_answer();
}

CommandResult show(const CommandCall& c) { return set_flag(c, WindowFlag::Visible, true); }
CommandResult hide(const CommandCall& c) { return set_flag(c, WindowFlag::Visible, false); }
CommandResult minimize(const CommandCall& c) { return set_flag(c, WindowFlag::Minimized, true); }
CommandResult unminimize(const CommandCall& c) { return set_flag(c, WindowFlag::Minimized, false); }
CommandResult maximize(const CommandCall& c) { return set_flag(c, WindowFlag::Maximized, true); }
CommandResult unmaximize(const CommandCall& c) { return set_flag(c, WindowFlag::Maximized, false); }
CommandResult set_fullscreen(const CommandCall& c) { return set_flag_from_value(c, WindowFlag::Fullscreen); }

CommandResult set_focus(const CommandCall& c) {
  native(c).focus();
  return no_answer();
}

CommandResult set_resizable(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(on, c.bool_arg("value"));
  settings(c).resizable = *on;
  return set_flag(c, WindowFlag::Resizable, *on);
}

CommandResult set_decorations(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(on, c.bool_arg("value"));
  settings(c).decorated = *on;
  return set_flag(c, WindowFlag::Decorated, *on);
}

CommandResult set_always_on_top(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(on, c.bool_arg("value"));
  settings(c).always_on_top = *on;
  return set_flag(c, WindowFlag::AlwaysOnTop, *on);
}

CommandResult set_min_size(const CommandCall& c) { return set_size_limit(c, &WindowSettings::min_size); }
CommandResult set_max_size(const CommandCall& c) { return set_size_limit(c, &WindowSettings::max_size); }

CommandResult start_dragging(const CommandCall& c) {
  native(c).start_dragging();
  return no_answer();
}

CommandResult request_user_attention(const CommandCall& c) { return set_flag_from_value(c, WindowFlag::Attention); }

}  // namespace window_commands

namespace webview_commands {

CommandResult list(const CommandCall& c) { return json(std::vector<std::string>{c.window.label}); }
CommandResult size(const CommandCall& c) { return to_json(status(c).webview_size); }
CommandResult position(const CommandCall& c) { return to_json(status(c).webview_position); }

CommandResult internal_toggle_devtools(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(open, native(c).toggle_devtools());
  return no_answer();
}

CommandResult set_zoom(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(factor, c.number_arg("value"));
  static_assert(kMinZoom == 0.2 && kMaxZoom == 5.0, "the error text names the zoom range");
  if (*factor < kMinZoom || *factor > kMaxZoom) {
    return c.invalid("\"value\" must be a zoom factor from 0.2 to 5");
  }
  native(c).set_zoom(*factor);
  return no_answer();
}

CommandResult reload(const CommandCall& c) {
  native(c).reload();
  return no_answer();
}

CommandResult set_focus(const CommandCall& c) {
  native(c).focus_page();
  return no_answer();
}

}  // namespace webview_commands
}  // namespace orvanta
