precision highp float;
precision highp int;
layout(std140) uniform PARAMS {
  vec4 color;
  float sourceId;
};
layout(location = 0) out vec4 cc_FragColor;
#define OUT_COLOR cc_FragColor

#include <mesh-fs-main>
