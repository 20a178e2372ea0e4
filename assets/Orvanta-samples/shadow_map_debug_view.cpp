/*
 * Paints a scene's shadow map through a sprite, using a material whose fragment stage turns each
 * set bit into a colour. The effect text is parsed on the first frame that has both a sprite and a
 * scene, and the resulting material is kept. From then on each frame looks the shadow map renderer
 * up afresh and hands its texture to that material. A parse or texture error sets a flag that ends
 * the work for good, so it is reported once.
 */
#include "assets/Orvanta-samples/shadow_map_debug_view.h"

#include <string>

#include "assets/Orvanta/shadow_map_renderer.h"
#include "engine/core/class_registry.h"
#include "engine/core/console.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/effect.h"
#include "engine/render/material.h"
#include "engine/renderers/sprite.h"

namespace orvanta::app {
namespace {

constexpr const char* kShadowMapPath = "LightSystemKeep/OrvantaShadow";

// The sprite's vertex stage, and a fragment stage that decodes the map's bits into light colours:
// a set bit is that light's shadow.
// The bit test is arithmetic (floor and mod) so that the WebGL 1 form, without integer
// operations, reads the same bits.
constexpr const char* kEffect = R"(effect shadow-map-debug
technique default
  pass
    vertex debug-vs
    fragment debug-fs
    blend src-alpha one-minus-src-alpha add
    blend-alpha one one-minus-src-alpha add
    cull none
    depth-test off
    depth-write off

@chunk debug-vs-main
uniform mat4 cc_matViewProj;
void main() {
  v_uv = a_texCoord;
  v_color = a_color;
  v_dark = a_color2;
  gl_Position = cc_matViewProj * vec4(a_position, 1.0);
}
@end

@chunk debug-fs-main
uniform sampler2D shadowMap;
vec3 hue(float id) {
  float h = fract(id * 0.618034) * 6.0;
  return clamp(vec3(abs(h - 3.0) - 1.0, 2.0 - abs(h - 2.0), 2.0 - abs(h - 4.0)), 0.0, 1.0);
}
void main() {
  vec4 bytes = floor(TEX(shadowMap, v_uv) * 255.0 + 0.5);
  vec3 sum = vec3(0.0);
  float count = 0.0;
  for (int c = 0; c < 4; c++) {
    // The map is cleared to alpha 255, which no shadow of ids 24 to 31 leaves as it is.
    float byte = c == 0 ? bytes.r : c == 1 ? bytes.g : c == 2 ? bytes.b : bytes.a < 255.0 ? bytes.a : 0.0;
    float weight = 1.0;
    for (int b = 0; b < 8; b++) {
      if (mod(floor(byte / weight), 2.0) > 0.5) {
        sum += hue(float(c * 8 + b));
        count += 1.0;
      }
      weight *= 2.0;
    }
  }
  vec3 rgb = count > 0.0 ? sum / count : vec3(0.06);
  OUT_COLOR = vec4(rgb * v_color.rgb, v_color.a);
}
@end

@shader debug-vs glsl300
precision highp float;
in vec3 a_position;
in vec2 a_texCoord;
in vec4 a_color;
in vec4 a_color2;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_dark;
#include <debug-vs-main>
@end

@shader debug-fs glsl300
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_dark;
layout(location = 0) out vec4 cc_FragColor;
#define TEX texture
#define OUT_COLOR cc_FragColor
#include <debug-fs-main>
@end

@shader debug-vs glsl100
precision highp float;
attribute vec3 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
attribute vec4 a_color2;
varying vec2 v_uv;
varying vec4 v_color;
varying vec4 v_dark;
#include <debug-vs-main>
@end

@shader debug-fs glsl100
precision highp float;
precision highp sampler2D;
varying vec2 v_uv;
varying vec4 v_color;
varying vec4 v_dark;
#define TEX texture2D
#define OUT_COLOR gl_FragColor
#include <debug-fs-main>
@end
)";

}  // namespace

// The view points into a string literal, so it stays valid for the whole run. In the shader,
// channel c and bit b give id c * 8 + b: a green byte of 1 is id 8, whose h is about 5.67, giving
// red 1, green 0 and blue about 0.33. A red byte of 3 sets ids 0 and 1, and the sum of their hues
// is divided by 2.
std::string_view shadow_map_debug_effect() { return kEffect; }

void ShadowMapDebugView::late_update(float) {
  if (failed_) return;
  auto* sprite = node().get_component<engine::Sprite>();
  engine::Scene* scene = node().scene();
  // Not a failure: the flag stays clear, so a sprite or scene that turns up later is still picked
  // up.
  if (!sprite || !scene) return;
  if (!material_) {
    auto effect = render::Effect::parse(shadow_map_debug_effect(), "shadow-map-debug.effect");
    if (!effect) {
      failed_ = true;
      engine::console_error("ShadowMapDebugView: " + effect.message());
      return;
    }
    // Shared with the sprite, so the texture set below on later frames reaches the instance the
    // sprite was given here.
    material_ = std::make_shared<render::MaterialInstance>(*effect);
    sprite->set_material_instance(material_);
  }
  // Found again each frame instead of being kept, so no pointer outlives a node that leaves the
  // scene. A missing node or component gives a null map, and an empty handle then replaces the
  // previous texture.
  engine::Node* holder = scene->find(kShadowMapPath);
  auto* map = holder ? holder->get_component<lighting::ShadowMapRenderer>() : nullptr;
  // The effect is our own and declares the texture: a refusal is a fault worth one line, not one per frame.
  if (const Status set = material_->set_texture("shadowMap", map ? map->map_texture() : render::TextureHandle{});
      !set.ok()) {
    failed_ = true;
    engine::console_error("ShadowMapDebugView: " + set.message());
  }
}

void ShadowMapDebugView::register_class(engine::ClassRegistry& classes) {
  classes.define<ShadowMapDebugView>(kShadowMapDebugViewClassId);
}

}  // namespace orvanta::app
