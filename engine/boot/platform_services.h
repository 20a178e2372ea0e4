// PlatformServices: what a platform (engine/platform/web, engine/platform/native) supplies to the
// engine host beside its GL context: the capabilities of that context, the text rasteriser, a
// clock and the console.
//
//   caps     what the current GL context offers (WebGL 2 or 1 / GLES 3 in the 3.00 or 1.00 form);
//            the context itself must be current on this thread for the host's whole life
//   text     draws label text; must outlive the host (null: labels report an error)
//   now_ms   a monotonic clock in milliseconds, for the benchmarks (empty: they cannot run)
//   console  where console lines go, warnings and errors (engine/core/console.h); empty keeps
//            the default, standard error
//   keep_scene  keeps a saved scene's text where the platform keeps saved scenes (the page: a
//            download and the browser's storage; the shell: its user data folder) and answers a
//            line for the person that says what became of it; empty: the platform keeps none
#pragma once

#include <functional>
#include <string>

#include "engine/core/console.h"
#include "engine/render/capabilities.h"

namespace orvanta::engine {
class TextRasterizer;
}

namespace orvanta::boot {

struct PlatformServices {
  render::Capabilities caps;
  engine::TextRasterizer* text = nullptr;
  std::function<double()> now_ms;
  engine::ConsoleOutput console;
  std::function<std::string(const std::string& text)> keep_scene;
};

}  // namespace orvanta::boot
