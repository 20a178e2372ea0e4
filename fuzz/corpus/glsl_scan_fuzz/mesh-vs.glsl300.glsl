precision highp float;
in vec3 a_position;
// The mesh's world position, for fragment stages that want it.
out vec3 worldPos;
#include <mesh-vs-main>
