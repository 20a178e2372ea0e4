// Effects the render tests draw with, each in both forms.
//
//   kSpriteEffect  a textured, vertex-coloured 2D effect (cc_spriteTexture × a_color), with
//                  USE_LOCAL (positions through cc_matWorld) and TWO_COLORED (a_color2 added).
//   kSolidEffect   outputs the `tint` member of block PARAMS (a plain uniform in 1.00); positions
//                  only, so it draws 2D items and position meshes alike; USE_LOCAL as above.
#pragma once

namespace orvanta::render::testing {

// The pass names sprite-vs and sprite-fs without a form, so both versions of a shader carry the
// same name and differ in the glsl300 or glsl100 tag. Keep their uniforms, attributes and
// arithmetic alike, or the two forms would no longer draw the same picture. The vertex shader
// passes a_color2 on even when TWO_COLORED is off. With it on, only rgb changes: (0.5, 0.5, 0.5,
// 1) plus a dark colour of (0.25, 0, 0, 1) gives (0.75, 0.5, 0.5, 1).
inline constexpr const char* kSpriteEffect = R"(effect test-sprite
technique default
  pass
    vertex sprite-vs
    fragment sprite-fs
    macro USE_LOCAL
    macro TWO_COLORED
@shader sprite-vs glsl300
precision highp float;
in vec3 a_position;
in vec2 a_texCoord;
in vec4 a_color;
in vec4 a_color2;
uniform mat4 cc_matViewProj;
uniform mat4 cc_matWorld;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_dark;
void main() {
  vec4 pos = vec4(a_position, 1.0);
#if USE_LOCAL
  pos = cc_matWorld * pos;
#endif
  v_uv = a_texCoord;
  v_color = a_color;
  v_dark = a_color2;
  gl_Position = cc_matViewProj * pos;
}
@end
@shader sprite-fs glsl300
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_dark;
uniform sampler2D cc_spriteTexture;
layout(location = 0) out vec4 cc_FragColor;
void main() {
  vec4 c = texture(cc_spriteTexture, v_uv) * v_color;
#if TWO_COLORED
  c.rgb += v_dark.rgb;
#endif
  cc_FragColor = c;
}
@end
@shader sprite-vs glsl100
precision highp float;
attribute vec3 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
attribute vec4 a_color2;
uniform mat4 cc_matViewProj;
uniform mat4 cc_matWorld;
varying vec2 v_uv;
varying vec4 v_color;
varying vec4 v_dark;
void main() {
  vec4 pos = vec4(a_position, 1.0);
#if USE_LOCAL
  pos = cc_matWorld * pos;
#endif
  v_uv = a_texCoord;
  v_color = a_color;
  v_dark = a_color2;
  gl_Position = cc_matViewProj * pos;
}
@end
@shader sprite-fs glsl100
precision highp float;
varying vec2 v_uv;
varying vec4 v_color;
varying vec4 v_dark;
uniform sampler2D cc_spriteTexture;
void main() {
  vec4 c = texture2D(cc_spriteTexture, v_uv) * v_color;
#if TWO_COLORED
  c.rgb += v_dark.rgb;
#endif
  gl_FragColor = c;
}
@end
)";

inline constexpr const char* kSolidEffect = R"(effect test-solid
technique default
  pass
    vertex solid-vs
    fragment solid-fs
    macro USE_LOCAL
    property tint vec4 1 1 1 1
@shader solid-vs glsl300
precision highp float;
in vec3 a_position;
uniform mat4 cc_matViewProj;
uniform mat4 cc_matWorld;
void main() {
  vec4 pos = vec4(a_position, 1.0);
#if USE_LOCAL
  pos = cc_matWorld * pos;
#endif
  gl_Position = cc_matViewProj * pos;
}
@end
@shader solid-fs glsl300
precision highp float;
layout(std140) uniform PARAMS {
  vec4 tint;
};
layout(location = 0) out vec4 cc_FragColor;
void main() { cc_FragColor = tint; }
@end
@shader solid-vs glsl100
precision highp float;
attribute vec3 a_position;
uniform mat4 cc_matViewProj;
uniform mat4 cc_matWorld;
void main() {
  vec4 pos = vec4(a_position, 1.0);
#if USE_LOCAL
  pos = cc_matWorld * pos;
#endif
  gl_Position = cc_matViewProj * pos;
}
@end
@shader solid-fs glsl100
precision highp float;
uniform vec4 tint;
void main() { gl_FragColor = tint; }
@end
)";

}  // namespace orvanta::render::testing
