/*
 * Answers a page's command messages: JSON text comes in, a permitted command runs against the
 * window's host, and JSON text goes back. answer_page_message() parses the message, has
 * origin_of() reduce the page's address to an origin, and passes both to dispatch(), which checks
 * caller, command, grant and arguments before it looks up a handler. Handlers read their arguments
 * through Call and act on WindowHost, whose event hub and resource table carry state from one call
 * to the next. The path functions work on text alone and never touch the file system, so symbolic
 * links are not followed. Failures travel as Error values and become an answer with "ok" set to
 * false.
 */
#include "commands.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "json_nesting.h"
#include "request.h"

namespace orvanta {
namespace {

using json = nlohmann::json;

// --- arguments ----------------------------------------------------------------------------------

struct Call {
  // The members are references and a view, so a Call is good only during the dispatch() that built
  // it. A handler must copy what it wants to keep.
  WindowHost& host;
  const CallerInfo& caller;
  std::string_view command;
  const json& args;  // always an object

  Error invalid(std::string_view what) const {
    return Error{"invalid arguments for " + std::string(command) + ": " + std::string(what)};
  }
  // Tells an absent argument (nullptr) from one written as null (a pointer to a JSON null). The
  // pointer leads into `args`.
  const json* field(const char* name) const {
    const auto it = args.find(name);
    return it == args.end() ? nullptr : &*it;
  }
  Result<std::string> string_arg(const char* name) const {
    const json* v = field(name);
    if (!v || !v->is_string()) return invalid("\"" + std::string(name) + "\" must be a string");
    return v->get<std::string>();
  }
  // Integers count as numbers too and are converted to double: 5 gives 5.0, while the string "5"
  // is refused.
  Result<double> number_arg(const char* name) const {
    const json* v = field(name);
    if (!v || !v->is_number()) return invalid("\"" + std::string(name) + "\" must be a number");
    return v->get<double>();
  }
  Result<bool> bool_arg(const char* name) const {
    const json* v = field(name);
    if (!v || !v->is_boolean())
      return invalid("\"" + std::string(name) + "\" must be true or false");
    return v->get<bool>();
  }
  // An empty array passes, since there is no element to fail the test, and gives an empty vector.
  Result<std::vector<std::string>> strings_arg(const char* name) const {
    const json* v = field(name);
    if (!v || !v->is_array() ||
        !std::all_of(v->begin(), v->end(), [](const json& s) { return s.is_string(); })) {
      return invalid("\"" + std::string(name) + "\" must be an array of strings");
    }
    return v->get<std::vector<std::string>>();
  }
  // The one reader for event names, shared by listening and emitting, so both accept the same
  // names. A missing or mistyped argument keeps string_arg()'s own message.
  Result<std::string> event_arg() const {
    auto event = string_arg("event");
    if (event && !EventHub::valid_event_name(*event)) {
      return invalid("\"event\" may hold only letters, digits and \"-/:_\"");
    }
    return event;
  }
  // Optional logical size: null or absent clears it.
  Result<std::optional<PhysicalSize>> optional_size_arg(const char* name) const {
    const json* v = field(name);
    // There are two layers here: the Result succeeds and the optional inside it is empty. A caller
    // that tests the Result alone learns that the argument was acceptable, not that a size was
    // given.
    if (!v || v->is_null()) return std::optional<PhysicalSize>{};
    // Looking up a key in a value that is not an object yields end() instead of throwing, so this
    // may stand before the is_object() test.
    const auto w = v->find("width"), h = v->find("height");
    if (!v->is_object() || w == v->end() || h == v->end() || !w->is_number() || !h->is_number() ||
        w->get<double>() < 0 || h->get<double>() < 0) {
      return invalid("\"" + std::string(name) + "\" must be null or {width, height} >= 0");
    }
    return std::optional<PhysicalSize>{PhysicalSize{static_cast<std::int64_t>(w->get<double>()),
                                                    static_cast<std::int64_t>(h->get<double>())}};
  }
};

json to_json(PhysicalSize s) { return {{"width", s.width}, {"height", s.height}}; }
json to_json(PhysicalPosition p) { return {{"x", p.x}, {"y", p.y}}; }
// No monitor becomes JSON null, so the monitor queries need no case of their own for it.
json to_json(const std::optional<MonitorInfo>& m) {
  if (!m) return nullptr;
  return {{"name", m->name},
          {"position", to_json(m->position)},
          {"size", to_json(m->size)},
          {"scaleFactor", m->scale_factor}};
}

// Runs an action that has no answer and answers null.
template <typename F>
Result<json> done(F&& action) {
  // Runs before done() returns, which is why the handlers' lambdas may capture their locals by
  // reference. Whatever the action returns is dropped.
  action();
  return json(nullptr);
}

// Leaves `var` as a Result, so the value is read as `*var`. The error is built anew from its
// message because the handler returns a Result of another type. It expands to two statements and
// declares a variable, so it needs a block of its own and cannot be the body of an `if` without
// braces.
#define ORVANTA_TRY(var, expr) \
  auto var = (expr);           \
  if (!var) return Error {     \
      var.message()              \
    }

// --- handlers -----------------------------------------------------------------------------------

using Handler = Result<json> (*)(const Call&);

// Shared by event:emit, which passes no target and reaches the listeners of all windows, and
// event:emit-to, which passes one window label. Having no listener is not an error: the answer is
// null either way.
Result<json> emit(const Call& c, std::optional<std::string_view> target) {
  ORVANTA_TRY(event, c.event_arg());
  const json* payload = c.field("payload");
  // Written out once and reused for each listener. An absent payload is delivered as the text
  // null, the same as a payload of null.
  const std::string payload_json = payload ? payload->dump() : "null";
  // listeners() returns copies, so a delivery that adds or removes listeners does not disturb this
  // loop; it still runs over those present when it began.
  for (const auto& l : c.host.events().listeners(*event, target)) {
    c.host.deliver_event(l.window_label, l.id, *event, payload_json);
  }
  return json(nullptr);
}

// Covers the path operations that take one string and return one. Those with further arguments or
// another return type have handlers of their own.
Result<json> path_of(const Call& c, std::string (*op)(std::string_view)) {
  ORVANTA_TRY(path, c.string_arg("path"));
  return json(op(*path));
}

// Built on the first call and kept for the rest of the run. The keys are views of string literals,
// so they outlive the map. The lambdas capture nothing, which is what lets them convert to plain
// function pointers. A command that find_command() knows but this map lacks is answered with
// kNotSupported by dispatch().
const std::unordered_map<std::string_view, Handler>& handlers() {
  static const std::unordered_map<std::string_view, Handler> table = {
      // application
      {"app:name", [](const Call& c) -> Result<json> { return json(c.host.app_info().name); }},
      {"app:version",
       [](const Call& c) -> Result<json> { return json(c.host.app_info().version); }},
      {"app:identifier",
       [](const Call& c) -> Result<json> { return json(c.host.app_info().identifier); }},
      {"app:shell-version",
       [](const Call& c) -> Result<json> { return json(c.host.app_info().shell_version); }},
      {"app:description",
       [](const Call& c) -> Result<json> { return json(c.host.app_info().description); }},
      {"app:authors",
       [](const Call& c) -> Result<json> { return json(c.host.app_info().authors); }},

      // events
      {"event:listen",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(event, c.event_arg());
         // The listener belongs to the calling window's label, and the answer is the id that
         // event:unlisten expects.
         return json(c.host.events().listen(c.caller.window_label, *event));
       }},
      {"event:unlisten",
       [](const Call& c) -> Result<json> {
         const json* id = c.field("id");
         // The parser stores whole numbers from 0 as unsigned, so -1, 2.5 and "3" are refused
         // here.
         if (!id || !id->is_number_unsigned()) return c.invalid("\"id\" must be a listener id");
         // An unknown id, or one that belongs to another window, is answered with false rather
         // than an error.
         return json(c.host.events().unlisten(c.caller.window_label, id->get<std::uint64_t>()));
       }},
      {"event:emit", [](const Call& c) { return emit(c, std::nullopt); }},
      {"event:emit-to",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(target, c.string_arg("target"));
         return emit(c, *target);
       }},

      // paths
      {"path:join",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(parts, c.strings_arg("paths"));
         // A later absolute piece does not start afresh: "a" and "/b" give "a/b". path:resolve is
         // the command in which it does.
         return json(path_ops::join(*parts));
       }},
      {"path:resolve",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(parts, c.strings_arg("paths"));
         return json(path_ops::resolve(*parts, c.host.working_directory()));
       }},
      {"path:normalize", [](const Call& c) { return path_of(c, path_ops::normalize); }},
      {"path:dirname", [](const Call& c) { return path_of(c, path_ops::dirname); }},
      {"path:extname", [](const Call& c) { return path_of(c, path_ops::extname); }},
      {"path:basename",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(path, c.string_arg("path"));
         std::string suffix;
         // The suffix may be left out, but once present it must be a string; even null is refused.
         if (c.field("suffix")) {
           ORVANTA_TRY(s, c.string_arg("suffix"));
           suffix = *s;
         }
         return json(path_ops::basename(*path, suffix));
       }},
      {"path:is-absolute",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(path, c.string_arg("path"));
         return json(path_ops::is_absolute(*path));
       }},
      {"path:separator", [](const Call&) -> Result<json> { return json("/"); }},
      {"path:delimiter", [](const Call&) -> Result<json> { return json(":"); }},
      {"path:app-data-dir",
       [](const Call& c) -> Result<json> { return json(c.host.folders().app_data); }},
      {"path:app-local-data-dir",
       [](const Call& c) -> Result<json> { return json(c.host.folders().app_local_data); }},
      {"path:app-config-dir",
       [](const Call& c) -> Result<json> { return json(c.host.folders().app_config); }},
      {"path:app-cache-dir",
       [](const Call& c) -> Result<json> { return json(c.host.folders().app_cache); }},
      {"path:app-log-dir",
       [](const Call& c) -> Result<json> { return json(c.host.folders().app_log); }},
      {"path:home-dir", [](const Call& c) -> Result<json> { return json(c.host.folders().home); }},
      {"path:temp-dir", [](const Call& c) -> Result<json> { return json(c.host.folders().temp); }},

      // resources
      {"resource:close",
       [](const Call& c) -> Result<json> {
         const json* rid = c.field("rid");
         if (!rid || !rid->is_number_unsigned()) return c.invalid("\"rid\" must be a resource id");
         const auto id = rid->get<std::uint64_t>();
         // The range test has to come before the cast: 4294967297 cut to 32 bits is 1, which would
         // close a different resource. Closing an id a second time gives this same error.
         if (id > UINT32_MAX || !c.host.resources().close(static_cast<std::uint32_t>(id))) {
           return Error{"no resource with id " + std::to_string(id)};
         }
         return json(nullptr);
       }},

      // window queries
      {"window:list", [](const Call& c) -> Result<json> { return json(c.host.window_labels()); }},
      {"window:title", [](const Call& c) -> Result<json> { return json(c.host.title()); }},
      {"window:scale-factor",
       [](const Call& c) -> Result<json> { return json(c.host.scale_factor()); }},
      {"window:inner-position",
       [](const Call& c) -> Result<json> { return to_json(c.host.inner_position()); }},
      {"window:outer-position",
       [](const Call& c) -> Result<json> { return to_json(c.host.outer_position()); }},
      {"window:inner-size",
       [](const Call& c) -> Result<json> { return to_json(c.host.inner_size()); }},
      {"window:outer-size",
       [](const Call& c) -> Result<json> { return to_json(c.host.outer_size()); }},
      {"window:is-fullscreen",
       [](const Call& c) -> Result<json> { return json(c.host.is_fullscreen()); }},
      {"window:is-minimized",
       [](const Call& c) -> Result<json> { return json(c.host.is_minimized()); }},
      {"window:is-maximized",
       [](const Call& c) -> Result<json> { return json(c.host.is_maximized()); }},
      {"window:is-focused",
       [](const Call& c) -> Result<json> { return json(c.host.is_focused()); }},
      {"window:is-decorated",
       [](const Call& c) -> Result<json> { return json(c.host.is_decorated()); }},
      {"window:is-resizable",
       [](const Call& c) -> Result<json> { return json(c.host.is_resizable()); }},
      {"window:is-maximizable",
       [](const Call& c) -> Result<json> { return json(c.host.is_maximizable()); }},
      {"window:is-minimizable",
       [](const Call& c) -> Result<json> { return json(c.host.is_minimizable()); }},
      {"window:is-closable",
       [](const Call& c) -> Result<json> { return json(c.host.is_closable()); }},
      {"window:is-visible",
       [](const Call& c) -> Result<json> { return json(c.host.is_visible()); }},
      {"window:is-always-on-top",
       [](const Call& c) -> Result<json> { return json(c.host.is_always_on_top()); }},
      {"window:available-monitors",
       [](const Call& c) -> Result<json> {
         // Starts as an array so that having no monitors gives [] and not null.
         json list = json::array();
         for (const auto& m : c.host.monitors()) list.push_back(to_json(m));
         return list;
       }},
      {"window:current-monitor",
       [](const Call& c) -> Result<json> { return to_json(c.host.current_monitor()); }},
      {"window:primary-monitor",
       [](const Call& c) -> Result<json> { return to_json(c.host.primary_monitor()); }},
      {"window:monitor-from-point",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(x, c.number_arg("x"));
         ORVANTA_TRY(y, c.number_arg("y"));
         return to_json(c.host.monitor_from_point(*x, *y));
       }},
      {"window:theme",
       [](const Call& c) -> Result<json> {
         return json(c.host.theme() == Theme::Dark ? "dark" : "light");
       }},

      // window changes
      {"window:internal-toggle-maximize",
       [](const Call& c) {
         // The title bar's double click: only a window the user may resize and maximise.
         return done([&] {
           // When either condition fails nothing happens and the answer is still null.
           // window:toggle-maximize, in contrast, toggles without these conditions.
           if (c.host.is_resizable() && c.host.is_maximizable()) c.host.toggle_maximize();
         });
       }},
      {"window:toggle-maximize",
       [](const Call& c) { return done([&] { c.host.toggle_maximize(); }); }},
      {"window:set-title",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(title, c.string_arg("title"));
         return done([&] { c.host.set_title(*title); });
       }},
      {"window:set-size",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(w, c.number_arg("width"));
         ORVANTA_TRY(h, c.number_arg("height"));
         // Zero is refused along with negative lengths. The test comes before done(), so a refused
         // size never reaches the host.
         if (*w <= 0 || *h <= 0) return c.invalid("the size must be positive");
         return done([&] { c.host.set_inner_size(*w, *h); });
       }},
      {"window:set-position",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(x, c.number_arg("x"));
         ORVANTA_TRY(y, c.number_arg("y"));
         return done([&] { c.host.set_position(*x, *y); });
       }},
      {"window:center", [](const Call& c) { return done([&] { c.host.center(); }); }},
      {"window:close", [](const Call& c) { return done([&] { c.host.close(); }); }},
      {"window:destroy", [](const Call& c) { return done([&] { c.host.destroy(); }); }},
      {"window:show", [](const Call& c) { return done([&] { c.host.set_visible(true); }); }},
      {"window:hide", [](const Call& c) { return done([&] { c.host.set_visible(false); }); }},
      {"window:minimize", [](const Call& c) { return done([&] { c.host.set_minimized(true); }); }},
      {"window:unminimize",
       [](const Call& c) { return done([&] { c.host.set_minimized(false); }); }},
      {"window:maximize", [](const Call& c) { return done([&] { c.host.set_maximized(true); }); }},
      {"window:unmaximize",
       [](const Call& c) { return done([&] { c.host.set_maximized(false); }); }},
      {"window:set-fullscreen",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(v, c.bool_arg("value"));
         return done([&] { c.host.set_fullscreen(*v); });
       }},
      {"window:set-focus", [](const Call& c) { return done([&] { c.host.focus(); }); }},
      {"window:set-resizable",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(v, c.bool_arg("value"));
         return done([&] { c.host.set_resizable(*v); });
       }},
      {"window:set-decorations",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(v, c.bool_arg("value"));
         return done([&] { c.host.set_decorated(*v); });
       }},
      {"window:set-always-on-top",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(v, c.bool_arg("value"));
         return done([&] { c.host.set_always_on_top(*v); });
       }},
      {"window:set-min-size",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(size, c.optional_size_arg("size"));
         // `*size` is itself an optional: null or an absent argument reaches the host as an empty
         // one, not as a size of 0 by 0.
         return done([&] { c.host.set_min_size(*size); });
       }},
      {"window:set-max-size",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(size, c.optional_size_arg("size"));
         return done([&] { c.host.set_max_size(*size); });
       }},
      {"window:start-dragging",
       [](const Call& c) { return done([&] { c.host.start_dragging(); }); }},
      {"window:request-user-attention",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(v, c.bool_arg("value"));
         return done([&] { c.host.request_user_attention(*v); });
       }},

      // web views
      {"webview:list", [](const Call& c) -> Result<json> { return json(c.host.webview_labels()); }},
      {"webview:size",
       [](const Call& c) -> Result<json> { return to_json(c.host.webview_size()); }},
      {"webview:position",
       [](const Call& c) -> Result<json> { return to_json(c.host.webview_position()); }},
      {"webview:internal-toggle-devtools",
       [](const Call& c) -> Result<json> {
         // Used for its error alone: a failed toggle becomes the command's error, and a successful
         // one answers null whatever value it held.
         ORVANTA_TRY(open, c.host.toggle_devtools());
         return json(nullptr);
       }},
      {"webview:set-zoom",
       [](const Call& c) -> Result<json> {
         ORVANTA_TRY(v, c.number_arg("value"));
         // Written as a negated "above 0" so that NaN, which fails every comparison, is refused
         // together with 0 and negative factors.
         if (!(*v > 0)) return c.invalid("\"value\" must be a positive zoom factor");
         return done([&] { c.host.set_zoom(*v); });
       }},
      {"webview:reload", [](const Call& c) { return done([&] { c.host.reload(); }); }},
      {"webview:set-focus", [](const Call& c) { return done([&] { c.host.focus_webview(); }); }},
  };
  return table;
}

bool is_lower_alpha(char c) { return c >= 'a' && c <= 'z'; }

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes above 127 are where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Node's normalizeString: resolves "." and ".." over the segments of `path`.
std::string normalize_segments(std::string_view path, bool allow_above_root) {
  // Views into `path`, used as a stack. They are copied into `out` before the function returns.
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  // The comparison includes path.size(), so the empty piece after a final slash is visited and
  // then dropped. An empty path makes one such pass and gives "".
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view seg = path.substr(start, end - start);
    if (seg.empty() || seg == ".") {
    } else if (seg == "..") {
      // A ".." removes the segment before it unless that is itself a kept "..". With nothing to
      // remove it is kept for relative paths and dropped for absolute ones: "a/../../b" gives
      // "../b" when going above the root is allowed and "b" when it is not.
      if (!segments.empty() && segments.back() != "..") {
        segments.pop_back();
      } else if (allow_above_root) {
        segments.push_back(seg);
      }
    } else {
      segments.push_back(seg);
    }
    start = end + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i) out += '/';
    out += segments[i];
  }
  return out;
}

// Stops at one character so that the root survives: "a//" becomes "a", and "///" becomes "/". An
// empty path stays empty.
std::string_view strip_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

// --- event hub and resources --------------------------------------------------------------------

bool EventHub::valid_event_name(std::string_view name) {
  // An empty name is refused explicitly, because all_of() is true for an empty range.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '/' || c == ':' ||
           c == '_';
  });
}

// Does not merge repeats: a window that listens twice to one event gets two ids and two
// deliveries. The counter is shared by the windows, so an id names one listener across the whole
// hub.
std::uint64_t EventHub::listen(std::string_view window_label, std::string_view event) {
  listeners_.push_back({next_id_, std::string(window_label), std::string(event)});
  return next_id_++;
}

bool EventHub::unlisten(std::string_view window_label, std::uint64_t id) {
  const auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) {
    // Both must match, so a window cannot remove another window's listener by guessing its id.
    return l.id == id && l.window_label == window_label;
  });
  if (it == listeners_.end()) return false;
  listeners_.erase(it);
  return true;
}

std::vector<EventHub::Listener> EventHub::listeners(
    std::string_view event, std::optional<std::string_view> window_label) const {
  std::vector<Listener> out;
  for (const auto& l : listeners_) {
    // An absent label matches every window. Matches come out in the order in which they were
    // registered, since listen() appends and unlisten() keeps the order of the rest.
    if (l.event == event && (!window_label || l.window_label == *window_label)) out.push_back(l);
  }
  return out;
}

std::uint32_t ResourceTable::add(Closer on_close) {
  // The counter moves on after the insertion, so the id returned is the key just stored. Closing
  // an entry does not hand its id back for reuse.
  resources_.emplace(next_id_, std::move(on_close));
  return next_id_++;
}

bool ResourceTable::close(std::uint32_t id) {
  const auto it = resources_.find(id);
  if (it == resources_.end()) return false;
  // The closer is moved out and its entry erased before it runs. It may therefore use the table
  // itself: closing the same id again from inside it returns false instead of running the closer
  // twice, and other changes to the table cannot touch the function being run.
  Closer closer = std::move(it->second);
  resources_.erase(it);
  // An entry may hold an empty closer; it is removed just the same and counts as closed.
  if (closer) closer();
  return true;
}

// --- folders ------------------------------------------------------------------------------------

UserFolders user_folders(std::string_view identifier, const EnvironmentLookup& env) {
  // A base directory must be absolute; a relative one is ignored, as the XDG rules say.
  const auto absolute = [&](const char* name) -> std::optional<std::string> {
    // An unset, empty or relative value gives nothing, so each folder below falls back to its
    // default.
    auto v = env(name);
    if (v && !v->empty() && v->front() == '/') return path_ops::normalize(*v);
    return std::nullopt;
  };
  // Without a usable HOME the defaults hang off the root: "/" and ".local/share" join to
  // "//.local/share", which normalizes to "/.local/share".
  const std::string home = absolute("HOME").value_or("/");
  const auto base = [&](const char* name, std::string_view fallback) {
    return absolute(name).value_or(path_ops::normalize(home + "/" + std::string(fallback)));
  };
  const std::string id(identifier);
  UserFolders f;
  // With HOME at /home/u, XDG_DATA_HOME unset and the identifier "demo", this is
  // /home/u/.local/share/demo, and the log folder below becomes /home/u/.local/share/demo/logs.
  f.app_data = base("XDG_DATA_HOME", ".local/share") + "/" + id;
  // There is no separate local data folder here: both names lead to the same place.
  f.app_local_data = f.app_data;
  f.app_config = base("XDG_CONFIG_HOME", ".config") + "/" + id;
  f.app_cache = base("XDG_CACHE_HOME", ".cache") + "/" + id;
  f.app_log = f.app_data + "/logs";
  f.home = home;
  f.temp = absolute("TMPDIR").value_or("/tmp");
  return f;
}

// --- dispatch -----------------------------------------------------------------------------------

Result<json> dispatch(const PermissionGrant& grant, WindowHost& host, const CallerInfo& caller,
                      std::string_view command, const json& args) {
  // The order of the checks decides which error is seen: first who is calling, then whether the
  // command exists, then whether this window may use it. Arguments are looked at last, so a
  // refused caller learns nothing about how they were judged.
  if (!caller.is_main_frame) return Error{std::string(kNotMainFrame)};
  if (caller.origin != kAppOrigin) return Error{std::string(kNotAppOrigin)};
  const CommandInfo* info = find_command(command);
  if (!info) return Error{"unknown command: " + std::string(command)};
  if (!grant.allows(caller.window_label, command)) {
    return Error{"command refused: " + std::string(command) + " is not allowed for window \"" +
                 caller.window_label + "\""};
  }
  // Static because `object_args` is a reference and needs an object that outlives the conditional.
  // Null arguments count as an empty object, while an array or a string is refused. This is what
  // lets Call promise its readers an object.
  static const json kNoArgs = json::object();
  const json& object_args = args.is_null() ? kNoArgs : args;
  if (!object_args.is_object()) {
    return Error{"invalid arguments for " + std::string(command) + ": arguments must be an object"};
  }
  const auto& table = handlers();
  const auto it = table.find(info->name);
  // Reached by a command that is known and granted but has no handler in the map, which is a
  // different answer from "unknown command".
  if (it == table.end()) return Error{std::string(kNotSupported)};
  return it->second(Call{host, caller, info->name, object_args});
}

std::string answer_page_message(const PermissionGrant& grant, WindowHost& host,
                                std::string_view window_label, std::string_view page_uri,
                                std::string_view message_json) {
  // Replaces invalid UTF-8 with the replacement character; with the default setting dump() would
  // throw on it, for instance when a message repeats a command name.
  const auto answer_error = [](std::string_view message) {
    return json{{"ok", false}, {"error", message}}.dump(-1, ' ', false,
                                                        json::error_handler_t::replace);
  };
  // Refused before parsing: the handlers copy and write the arguments recursively.
  if (nests_deeper_than(message_json, kMaxMessageDepth)) return answer_error(kMalformedMessage);
  // With exceptions off, a syntax error gives a discarded value. That is not an object, so the
  // next test catches bad JSON together with valid JSON of another kind.
  const json message = json::parse(message_json, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return answer_error(kMalformedMessage);
  const auto command = message.find("command");
  const auto main_frame = message.find("mainFrame");
  if (command == message.end() || !command->is_string() || main_frame == message.end() ||
      !main_frame->is_boolean()) {
    return answer_error(kMalformedMessage);
  }
  const auto args = message.find("args");
  // The window label and the page address come from this function's parameters, not from the
  // message, so a page cannot name another window as the caller.
  const CallerInfo caller{std::string(window_label), main_frame->get<bool>(), origin_of(page_uri)};
  // A message without "args" is passed on as null, which dispatch() reads as no arguments.
  const auto result = dispatch(grant, host, caller, command->get_ref<const std::string&>(),
                               args == message.end() ? json(nullptr) : *args);
  if (!result) return answer_error(result.message());
  // Strings from the page may hold invalid UTF-8 only if the page sent it; never fail on it.
  return json{{"ok", true}, {"value", *result}}.dump(-1, ' ', false,
                                                     json::error_handler_t::replace);
}

std::string origin_of(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(uri[0]))) {
    return {};
  }
  // Lowered before the check below, which therefore has to accept lower-case letters only.
  const std::string scheme = lower(uri.substr(0, colon));
  if (!std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return is_lower_alpha(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '+' ||
               c == '-' || c == '.';
      })) {
    return {};
  }
  std::string_view rest = uri.substr(colon + 1);
  if (!rest.starts_with("//")) return {};
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  // Drops a user name and password. The last '@' counts, so "a@b@host" leaves "host".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  if (authority.empty()) return {};
  return scheme + "://" + lower(authority);
}

// --- paths --------------------------------------------------------------------------------------

namespace path_ops {

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// "a/./b/../c/" gives "a/c/": a final slash is kept. The root is put back at the end because the
// segments carry no leading slash, so "/../a" gives "/a".
std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  const bool trailing = path.back() == '/';
  std::string out = normalize_segments(path, !absolute);
  // Must come before the slash is added: "a/../" has no segments left, becomes "." here and "./"
  // on the next line. For an absolute path the empty text is kept, so "/" does not turn into "//".
  if (out.empty() && !absolute) out = ".";
  if (!out.empty() && trailing) out += '/';
  return absolute ? "/" + out : out;
}

std::string join(std::span<const std::string> parts) {
  std::string joined;
  for (const auto& p : parts) {
    // Empty pieces are skipped, since an empty first piece followed by a slash would make a
    // relative path absolute.
    if (p.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += p;
  }
  return joined.empty() ? "." : normalize(joined);
}

std::string resolve(std::span<const std::string> parts, std::string_view working_directory) {
  std::string resolved;
  bool absolute = false;
  // Works from the last piece to the first and stops at an absolute one, as the pieces before it
  // no longer matter: "/x", "/a" and "b" give "/a/b".
  for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
    if (it->empty()) continue;
    resolved = *it + "/" + resolved;
    absolute = is_absolute(*it);
  }
  if (!absolute) {
    // Used when no piece was absolute: "a" and ".." in "/w" become "/w/a/../" and end as "/w". An
    // empty list gives the working directory itself.
    resolved = std::string(working_directory) + "/" + resolved;
    absolute = is_absolute(working_directory);
  }
  // Calls normalize_segments() rather than normalize(), so the slash added after each piece does
  // not show in the result.
  std::string out = normalize_segments(resolved, !absolute);
  if (absolute) return "/" + out;
  return out.empty() ? "." : out;
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  const std::string_view trimmed = strip_trailing_slashes(path);
  const auto slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) return ".";
  std::string_view dir = trimmed.substr(0, slash);
  // Removes repeated slashes before the last name: "a//b" gives "a". For "/a" nothing is left in
  // front of the slash, and the next line turns that into the root.
  dir = strip_trailing_slashes(dir);
  if (dir.empty()) return "/";
  return std::string(dir);
}

std::string basename(std::string_view path, std::string_view suffix) {
  const std::string_view trimmed = strip_trailing_slashes(path);
  // The root has no last name. Strings of slashes alone, such as "///", have been cut to "/" by
  // now and end here too.
  if (trimmed == "/") return "";
  const auto slash = trimmed.rfind('/');
  std::string_view base = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  // The name must be longer than the suffix, so a file called ".txt" keeps its name when ".txt" is
  // to be removed, while "b.txt" becomes "b".
  if (!suffix.empty() && base.size() > suffix.size() && base.ends_with(suffix)) {
    base.remove_suffix(suffix.size());
  }
  return std::string(base);
}

std::string extname(std::string_view path) {
  const std::string base = basename(path);
  const auto dot = base.rfind('.');
  // A dot in first place marks a hidden file, not an extension, so ".profile" gives "". The name
  // ".." needs its own test because its last dot is at position 1. Otherwise the last dot counts:
  // "a.tar.gz" gives ".gz" and "a." gives ".".
  if (dot == std::string::npos || dot == 0 || base == "..") return "";
  return base.substr(dot);
}

}  // namespace path_ops

}  // namespace orvanta
