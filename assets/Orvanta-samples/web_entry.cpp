// The page's engine module runs the demonstration. With ?bench-lights=N in the page's address,
// area 0 shows N lights (bench_lights.h); a value that cannot be used is refused on the console
// and on the page, and the scene runs as stored.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "assets/Orvanta-samples/bench_lights.h"
#include "assets/Orvanta-samples/demo_application.h"
#include "engine/core/console.h"
#include "engine/platform/web/boot/web_application.h"

namespace {

// The value of ?bench-lights in the page's address, or null without one (malloc'd; the caller frees it).
EM_JS(char*, page_bench_lights, (), {
  var value = new URLSearchParams(location.search).get('bench-lights');
  if (value === null) return 0;
  var n = lengthBytesUTF8(value) + 1;
  var p = _malloc(n);
  stringToUTF8(value, p, n);
  return p;
});

// What the address asks for: nothing, a number, or an error to report once the scene is there.
std::optional<orvanta::Result<int>> asked_bench_lights() {
  std::unique_ptr<char, decltype(&std::free)> value(page_bench_lights(), &std::free);
  if (!value) return std::nullopt;
  return orvanta::app::read_bench_lights(value.get());
}

}  // namespace

orvanta::boot::Application orvanta::boot::web_application() {
  Application app = orvanta::app::demo_application();
  auto asked = asked_bench_lights();
  if (!asked) return app;
  app.prepare_scene = [prepare = app.prepare_scene, asked = *asked](engine::Scene& scene,
                                                                   const render::Capabilities& caps) {
    if (prepare) prepare(scene, caps);
    if (!asked) {
      engine::console_error(asked.message());
    } else if (Status s = orvanta::app::add_bench_lights(scene, *asked); !s) {
      engine::console_error(s.message());
    }
  };
  return app;
}
