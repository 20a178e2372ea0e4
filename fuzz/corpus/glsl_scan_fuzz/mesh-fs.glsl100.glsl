precision highp float;
// Mesa evaluates highp floats at reduced precision next to default-precision ints or samplers.
precision highp int;
precision highp sampler2D;
uniform float sourceId;
#define OUT_COLOR gl_FragColor

#include <mesh-fs-main>
