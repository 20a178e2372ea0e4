// The engine's C interface for its JavaScript side (js/engine_glue.js): one WebEngine per page,
// driven through these exported functions. Functions that can fail return "" on success and the
// error text otherwise; the text stays valid until the next call. Strings are UTF-8, pixel data
// RGBA8 rows from the bottom; the caller owns (and frees) what it passes in.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/web/boot/web_application.h"
#include "engine/platform/web/boot/web_engine.h"

namespace {

orvanta::boot::WebEngine& engine() {
  // Lives as long as the page; never destroyed (the page's end ends the module).
  static auto* instance = new orvanta::boot::WebEngine(orvanta::boot::web_application());
  return *instance;
}

std::string& result_text() {
  static std::string text;
  return text;
}

const char* answer(const orvanta::Status& status) {
  result_text() = status ? std::string() : status.message();
  return result_text().c_str();
}

const char* answer_text(std::string text) {
  result_text() = std::move(text);
  return result_text().c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* orvanta_boot(const char* settings_json, int width, int height) {
  return answer(engine().boot(settings_json, width, height));
}

EMSCRIPTEN_KEEPALIVE const char* orvanta_read_effect_settings(const std::uint8_t* bytes, int length) {
  return answer(engine().read_effect_settings({bytes, static_cast<std::size_t>(length)}));
}

// Answers {"pack": path, "natives": [{"uuid", "file", "kind"}]} or {"error": text}.
EMSCRIPTEN_KEEPALIVE const char* orvanta_add_bundle(const char* name, const char* config_json) {
  auto config = engine().add_bundle(name, config_json);
  nlohmann::json out;
  if (!config) {
    out["error"] = config.message();
  } else {
    out["pack"] = (*config)->pack;
    out["natives"] = nlohmann::json::array();
    for (const auto& n : (*config)->natives)
      out["natives"].push_back({{"uuid", n.uuid}, {"file", n.file}, {"kind", orvanta::loader::native_kind_name(n.kind)}});
  }
  return answer_text(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

EMSCRIPTEN_KEEPALIVE const char* orvanta_add_pack(const char* bundle, const char* pack_json) {
  return answer(engine().add_pack(bundle, pack_json));
}

EMSCRIPTEN_KEEPALIVE const char* orvanta_add_image(const char* bundle, const char* uuid, int width, int height,
                                                   const std::uint8_t* rgba) {
  const std::size_t size = width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 : 0;
  return answer(engine().add_image(bundle, uuid, width, height, {rgba, size}));
}

EMSCRIPTEN_KEEPALIVE const char* orvanta_add_font(const char* bundle, const char* uuid, const char* family) {
  return answer(engine().add_font(bundle, uuid, family));
}

EMSCRIPTEN_KEEPALIVE const char* orvanta_add_text(const char* bundle, const char* uuid, const char* text) {
  return answer(engine().add_text(bundle, uuid, text));
}

// The page could not fetch or decode native file `uuid`; `reason` says why.
EMSCRIPTEN_KEEPALIVE const char* orvanta_add_native_failure(const char* bundle, const char* uuid, const char* reason) {
  return answer(engine().add_native_failure(bundle, uuid, reason));
}

EMSCRIPTEN_KEEPALIVE const char* orvanta_finish_bundle(const char* bundle) {
  return answer(engine().finish_bundle(bundle));
}

// `class_ids_json`: a JSON list of class ids.
EMSCRIPTEN_KEEPALIVE const char* orvanta_register_bundle_classes(const char* bundle, const char* class_ids_json) {
  const auto json = nlohmann::json::parse(class_ids_json, nullptr, /*allow_exceptions=*/false);
  std::vector<std::string> ids;
  bool ok = json.is_array();
  if (ok)
    for (const auto& id : json) {
      if (!id.is_string()) {
        ok = false;
        break;
      }
      ids.push_back(id.get<std::string>());
    }
  if (!ok) return answer_text("bundle " + std::string(bundle) + ": expected a list of class ids");
  return answer(engine().make_classes_known(bundle, ids));
}

// The splash logo (0 × 0: none); sets up the scene renderer.
EMSCRIPTEN_KEEPALIVE const char* orvanta_prepare(int width, int height, const std::uint8_t* rgba) {
  const std::size_t size = width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 : 0;
  return answer(engine().prepare(width, height, {rgba, size}));
}

// A saved scene to run in place of the launch scene; `source` names it in errors.
EMSCRIPTEN_KEEPALIVE void orvanta_set_scene_text(const char* text, const char* source) {
  engine().set_scene_text(text, source);
}

EMSCRIPTEN_KEEPALIVE const char* orvanta_start(const char* launch_scene) {
  return answer(engine().start(launch_scene));
}

// 0 splash, 1 scene started, 2 running, -1 failed (orvanta_last_error() says why).
EMSCRIPTEN_KEEPALIVE int orvanta_frame(double now_ms) { return static_cast<int>(engine().frame(now_ms)); }

// 1: the frame-rate log on (the page's address asks for it with ?log-fps), 0: off.
EMSCRIPTEN_KEEPALIVE void orvanta_log_frame_rate(int on) { engine().log_frame_rate(on != 0); }

EMSCRIPTEN_KEEPALIVE const char* orvanta_last_error() { return engine().last_error().c_str(); }

EMSCRIPTEN_KEEPALIVE void orvanta_resize(int width, int height) { engine().resize(width, height); }

// phase 0 down, 1 move, 2 up; x, y in drawing-buffer pixels from the top-left. 1 when taken.
EMSCRIPTEN_KEEPALIVE int orvanta_pointer(int phase, int pointer_id, float x, float y) {
  return engine().pointer(phase, pointer_id, x, y) ? 1 : 0;
}

// A key pressed over the focused canvas, by its KeyboardEvent.key name. 1 when used.
EMSCRIPTEN_KEEPALIVE int orvanta_key_down(const char* key) { return engine().key_down(key) ? 1 : 0; }

// The running scene's name, or "".
EMSCRIPTEN_KEEPALIVE const char* orvanta_scene_name() {
  return engine().scene() ? engine().scene()->name().c_str() : "";
}

// Frames the director has run.
EMSCRIPTEN_KEEPALIVE double orvanta_frame_count() { return static_cast<double>(engine().frames()); }

// Benchmark hooks: milliseconds per scene load / per frame / per iteration of the application's
// benchmark `name`, or a negative value on failure.
EMSCRIPTEN_KEEPALIVE double orvanta_bench_scene_load(int iterations) {
  auto ms = engine().bench_scene_load(iterations);
  return ms ? *ms : -1;
}
EMSCRIPTEN_KEEPALIVE double orvanta_bench_frames(int frames) {
  auto ms = engine().bench_frames(frames);
  return ms ? *ms : -1;
}
EMSCRIPTEN_KEEPALIVE double orvanta_bench_application(const char* name, int iterations) {
  auto ms = engine().bench_application(name, iterations);
  return ms ? *ms : -1;
}

// The running scene's per-frame cost breakdown over `frames` frames as a JSON array of rows
// (engine/render/frame_breakdown.h), or {"error": "..."}.
EMSCRIPTEN_KEEPALIVE const char* orvanta_frame_breakdown(int frames) {
  static std::string out;
  auto json = engine().frame_breakdown(frames);
  out = json ? *json : orvanta::render::breakdown_error_json(json.message());
  return out.c_str();
}

// What became of a saved scene, as the desktop shell said after the click (engine_glue.js).
EMSCRIPTEN_KEEPALIVE void orvanta_scene_kept(const char* outcome) { engine().scene_kept(outcome ? outcome : ""); }

// Where the frame that started the scene went, as JSON (WebEngine::start_breakdown).
EMSCRIPTEN_KEEPALIVE const char* orvanta_start_breakdown() {
  static std::string out;
  out = engine().start_breakdown();
  return out.c_str();
}

}  // extern "C"
