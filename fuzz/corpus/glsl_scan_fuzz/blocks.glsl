precision highp float;
#define MAX_LIGHTS 16
layout(std140) uniform;
layout(std140) uniform Lights {
  vec4 positions[MAX_LIGHTS];
  mat4 transform;
  float intensity;
  int count;
};
uniform sampler2D shadowMap;
uniform vec2 texel[4];
/* uniform vec3 hidden; */
#if 0
uniform float off;
#endif
void main() {}
