precision highp float;
attribute vec3 a_position;
// The mesh's world position, for fragment stages that want it.
varying vec3 worldPos;
#include <mesh-vs-main>
