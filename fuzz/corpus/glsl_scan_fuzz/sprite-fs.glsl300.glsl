precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_dark;
layout(location = 0) out vec4 cc_FragColor;
#define TEX texture
#define OUT_COLOR cc_FragColor
#include <sprite-fs-main>
