precision highp float;
// Samplers default to lowp in this form too; Mesa then returns texels and computes with them
// at reduced precision.
precision highp int;
precision highp sampler2D;
in vec4 color;
in vec2 uv0;
in vec3 worldPos;
#if TWO_COLORED
in vec4 v_dark;
#endif
#if USE_ALPHA_TEST
layout(std140) uniform ALPHA_TEST_DATA {
  float alphaThreshold;
};
#endif
layout(std140) uniform LightUniforms {
  vec4 lightPositionsArr[20];
  vec4 lightColorsArr[20];
  vec4 lightParamsArr[20];
  vec4 customTextureIndexArr[4];
};
layout(std140) uniform LightParametric {
  vec4 lightExtraDataArr[20];
  vec4 lightExtraDataArr2[20];
  vec4 customArr[64];
};
layout(std140) uniform PARAMS {
  vec4 shadowMaskArea;
  vec4 shadowMaskOffset;
  vec4 ambientColor;
  float ambientIntensity;
  float ambientOnOffResult;
  float bitmaskId;
  float useNormalMap;
  float lightCount;
  float lightOnOff;
  float shadowOnOff;
  float inEditMode;
  float customPolygonCount;
};
layout(location = 0) out vec4 cc_FragColor;
#define TEX texture
#define OUT_COLOR cc_FragColor

// Software rasterisers (llvmpipe, SwiftShader) shade a block of pixels at once and run every
// branch for all of them, with the pixels that did not take it masked off: an `if`, even on a
// uniform, saves nothing there. Only a loop ends early, once no pixel of the block is left in it,
// and even then after one pass with all of them masked off. Every read of a uniform-block member
// is a gather, one load per pixel, as well, so pixels of one block may just as well read
// different lights in the same pass. Hence the fragment stage below: what every light needs of
// the pixel is worked out once, before the lights; the lights are sorted into sets of slots per
// pixel, leaving out those that cannot reach it; and two loops, one for the point lights and one
// for all other kinds, take a block through as many passes as one of its pixels has lights in
// its set. A loop body reads only the uniforms of its light.

#include <receiver-functions>

// b to the power clamp(x, 0, 10) truncated, as the products of the table
// 1, b, b2, b3 = b2·b, b4 = b2·b2, b4·b, b4·b2, b4·b3, b4·b4, b4·b4·b, b4·b4·b2.
// Built from the exponent's bits, lowest first, each of these is the same two factors multiplied
// (1·x is exact), and no table is kept in memory per pixel.
float intPow10(float b, float x) {
  int e = int(clamp(x, 0.0, 10.0));
  float b2 = b * b;
  float b4 = b2 * b2;
  float r = (e & 1) != 0 ? b : 1.0;
  if ((e & 2) != 0) r *= b2;
  if ((e & 4) != 0) r *= b4;
  if ((e & 8) != 0) r *= b4 * b4;
  return r;
}

// The crossings the signed distance to the custom polygon takes its sign from: negative inside
// (odd number of crossings).
void sdOptimizedPolygon(vec2 l, vec4 edge, inout int crossings) {
  vec2 a = edge.xy;
  vec2 e = edge.zw;
  vec2 b = a + e;
  float chi = e.x * (l.y - a.y) - e.y * (l.x - a.x);
  if (a.y <= l.y && l.y < b.y && chi > 0.0) crossings += 1;
  if (b.y <= l.y && l.y < a.y && chi < 0.0) crossings += 1;
}

// s: the light's polygon slot (customSlot). The walk goes over the first min(n, 4) edges; its
// trip count comes from E.x as a float, where the compiler sees no bound of 4 that would have it
// unroll the walk into four passes that all run.
vec3 calculateParametricCustomPolygon(vec3 unitN, bool isFlat, vec3 B, vec2 d, vec2 l, vec4 C, vec4 R, vec4 E,
                                      vec4 F, int s) {
  int n = int(E.x);
  if (n < 3) return vec3(0.0);
  float W = E.y;
  float x = E.z;
  vec2 fromCentre = l - F.zw;
  float reach = E.w + W;
  if (dot(fromCentre, fromCentre) > reach * reach) return vec3(0.0);
  bool inside = false;
  float nearest = 1e20;
  int crossings = 0;
  int edges = int(min(E.x, 4.0));
  for (int j = 0; j < edges; ++j) {
    vec4 edge = customArr[4 * s + j];
    customInside(l, edge, inside);
    nearestEdgeDistance(l, edge, nearest);
    sdOptimizedPolygon(l, edge, crossings);
  }
  float delta = 0.0;
  if (!inside) delta = W < 1.0 ? W + 1.0 : ((crossings & 1) == 1 ? -nearest : nearest);
  float att = R.x;
  if (delta > 0.0) {
    if (delta >= W) return vec3(0.0);
    att = R.x * clamp(intPow10(1.0 - delta / W, x), 0.0, 1.0);
  }
  return B * C.rgb * att * diffuseFactor(unitN, isFlat, d);
}

// Bit lightId of the shadow-map texel m: 1 when that light reaches the pixel.
int shadowBit(vec4 m, float lightId) {
  int n = int(lightId);
  int c = n / 8;
  int b = n - 8 * c;
  float v = c == 0 ? m.r : (c == 1 ? m.g : (c == 2 ? m.b : m.a));
  return (int(255.0 * v) >> b) & 1;
}

// The polygon slot of the k-th custom-polygon light, -1 past the 16 slots.
int customSlot(int k) {
  if (k >= 16) return -1;
  int s = int(customTextureIndexArr[k / 4][k - 4 * (k / 4)]);
  return (s >= 0 && s < 16) ? s : -1;
}

// The slot of `low`, a set's lowest member (a single bit): the exponent of its float.
int slotOf(int low) {
  return (floatBitsToInt(float(low)) >> 23) - 127;
}

// Whether x <= limit may hold in a light function's own test of x against limit, where x is
// worked out in the same way but may round differently: true up to a hundred-thousandth above
// limit, and for NaN. The light function then decides.
bool mayReach(float x, float limit) {
  return !(x > limit + abs(limit) * 0.00001 + 0.00001);
}

// How many members the set has (its bits, at most 20 of them).
int members(int set) {
  int v = set - ((set >> 1) & 0x55555);
  v = (v & 0x33333) + ((v >> 2) & 0x33333);
  v = (v + (v >> 4)) & 0xF0F0F;
  v = v + (v >> 8);
  return (v + (v >> 16)) & 31;
}

// Whether a sprite, regular-shape or custom-polygon light may give anything at offset d from
// its position: its light function's own reach test, on |d| scaled as toLocal scales it (by the
// length of the kind's (cos φ, sin φ)), for a custom polygon widened by how far its centre lies.
bool mayLight(vec2 d, bool isSprite, bool isRectangle, bool isCustom, vec4 E, vec4 F) {
  if (isSprite) {
    float reach = max(E.z, E.w);
    return !(E.z < 0.0001 || E.w < 0.0001) && mayReach(dot(d, d), reach * reach);
  }
  if (isCustom && int(E.x) < 3) return false;
  vec2 axes = isCustom ? F.xy : E.zw;
  float reach = isRectangle ? length(vec2(max(0.1, E.x) * 0.5, max(0.1, E.y) * 0.5)) + F.y
              : isCustom ? abs(E.w + E.y) + length(F.zw)
              : max(0.1, E.x) + F.y;
  return mayReach(dot(d, d) * dot(axes, axes), reach * reach);
}

// The light in slot i.
void readLight(int i, out vec4 P, out vec4 C, out vec4 R, out vec4 E, out vec4 F) {
  P = lightPositionsArr[i];
  C = lightColorsArr[i];
  R = lightParamsArr[i];
  E = lightExtraDataArr[i];
  F = lightExtraDataArr2[i];
}

void main() {
#include <receiver-surface>

  // The lights by kind, as sets of slots (bit i: slot i). A kind code strictly within 0.5 of
  // 0, ..., 5 names a kind; any other leaves its slot dark. A point light stays out of this
  // pixel's set where calculatePointLight's radius test would give nothing or its shadow bit hides
  // it; the other kinds are sorted out below.
  int slots = lightSlots();
  int pointSet = 0;
  int spriteSet = 0;
  int polygonSet = 0;
  int rectangleSet = 0;
  int circleSet = 0;
  int customSet = 0;
  // Counted down from `slots`: a loop over i up to a bound reads as one of at most 20 trips, which
  // the compiler would unroll into 20 passes that all run.
  for (int left = slots; left > 0; --left) {
    int i = slots - left;
    vec4 P = lightPositionsArr[i];
    float kind = P.w;
    int bit = 1 << i;
    if (kind > -0.5 && kind < 0.5) {
      vec2 d = p - P.xy;
      float r2 = lightExtraDataArr2[i].z;
      if (mayReach(dot(d, d), r2 * r2) && (!shadowsApply || shadowBit(shadowTexel, P.z) != 0)) pointSet |= bit;
    } else if (kind > 0.5 && kind < 1.5) {
      spriteSet |= bit;
    } else if (kind > 1.5 && kind < 2.5) {
      polygonSet |= bit;
    } else if (kind > 2.5 && kind < 3.5) {
      rectangleSet |= bit;
    } else if (kind > 3.5 && kind < 4.5) {
      circleSet |= bit;
    } else if (kind > 4.5 && kind < 5.5) {
      customSet |= bit;
    }
  }
  // The other kinds' lights that may reach this pixel (mayLight), found in a loop over just those
  // lights, which reads what their reach needs: a block without any passes through it once.
  int otherSet = 0;
  int others = spriteSet | polygonSet | rectangleSet | circleSet | customSet;
  for (int pass = 0; pass < 20; ++pass) {
    int low = others & -others;
    others -= low;
    if (low != 0) {
      int i = slotOf(low);
      vec2 d = p - lightPositionsArr[i].xy;
      if (mayLight(d, (spriteSet & low) != 0, (rectangleSet & low) != 0, (customSet & low) != 0, lightExtraDataArr[i],
                   lightExtraDataArr2[i]))
        otherSet |= low;
    }
    if (others == 0) break;
  }

  // Each loop takes the lowest slot of its set per pass and leaves at the bottom once the set is
  // empty: point lights first, then the other kinds, each loop's lights in slot order.
  vec3 S = vec3(0.0);
  vec4 P;
  vec4 C;
  vec4 R;
  vec4 E;
  vec4 F;
  for (int pass = 0; pass < 20; ++pass) {
    int low = pointSet & -pointSet;
    pointSet -= low;
    if (low != 0) {
      readLight(slotOf(low), P, C, R, E, F);
      vec3 B = R.y == 0.0 ? base.rgb : vec3(1.0);
      vec2 d = p - P.xy;
      S += calculatePointLight(unitN, flatExact, B, d, toLocal(d, cos(F.w), sin(F.w)), C, R, E, F);
    }
    if (pointSet == 0) break;
  }
  for (int pass = 0; pass < 20; ++pass) {
    int low = otherSet & -otherSet;
    otherSet -= low;
    if (low != 0) {
      readLight(slotOf(low), P, C, R, E, F);
      vec3 B = R.y == 0.0 ? base.rgb : vec3(1.0);
      vec2 d = p - P.xy;
      bool isSprite = (spriteSet & low) != 0;
      bool isCustom = (customSet & low) != 0;
      // (cos φ, sin φ) of the light's frame, where each kind keeps it.
      vec2 axes = isSprite ? E.xy : (isCustom ? F.xy : E.zw);
      vec2 l = toLocal(d, axes.x, axes.y);
      if (isSprite) {
        float reach = max(E.z, E.w);
        if (dot(d, d) <= reach * reach) S += calculateSpriteLight(unitN, flatNear, B, d, l, C, R, E, F);
      } else if ((polygonSet & low) != 0) {
        S += calculateParametricRegularPolygon(unitN, flatExact, B, l, C, R, E, F);
      } else if ((rectangleSet & low) != 0) {
        S += calculateParametricRectangleLight(unitN, flatNear, B, l, C, R, E, F);
      } else if ((circleSet & low) != 0) {
        S += calculateParametricCircleLight(unitN, flatNear, B, l, C, R, E, F);
      } else {
        // The k-th custom-polygon light (in slot order, reached or not) takes polygon slot customSlot(k).
        int s = customSlot(members(customSet & (low - 1)));
        if (s >= 0) S += calculateParametricCustomPolygon(unitN, flatNear, B, d, l, C, R, E, F, s);
      }
    }
    if (otherSet == 0) break;
  }
#include <receiver-output>
}
