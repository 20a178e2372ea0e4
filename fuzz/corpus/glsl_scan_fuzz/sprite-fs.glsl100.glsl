precision highp float;
precision highp sampler2D;
varying vec2 v_uv;
varying vec4 v_color;
varying vec4 v_dark;
#define TEX texture2D
#define OUT_COLOR gl_FragColor
#include <sprite-fs-main>
