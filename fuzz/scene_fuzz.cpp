// Fuzz target: the scene reader and writer (engine/core/scene_format.h), with every class that
// a scene may name here (scene_classes.h).
// Input: scene text. Property: a scene that loads saves, and its saved text loads and saves back
// to the same text.
#include "engine/core/scene_format.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/scene_classes.h"

using namespace orvanta;

ORVANTA_FUZZ_TARGET {
  const engine::ClassRegistry& classes = fuzz::scene_classes();
  const auto scene = engine::load_scene(fuzz::as_text(data, size), classes, nullptr);
  if (!scene) return 0;
  const auto saved = engine::save_scene(**scene, classes);
  if (!saved) fuzz::fail("a scene that loads saves", saved.message());
  const auto again = engine::load_scene(*saved, classes, nullptr);
  if (!again) fuzz::fail("a saved scene loads", again.message() + "\n" + *saved);
  const auto resaved = engine::save_scene(**again, classes);
  if (!resaved) fuzz::fail("a reloaded scene saves", resaved.message());
  fuzz::check(*resaved == *saved, "a saved scene loads and saves back to the same text", *saved + "\n---\n" + *resaved);
  return 0;
}
