// The raptor: its shapes in the setup pose, the parts cut from them, the atlas page and the skeleton.
//
// Shapes. The character is three groups of tapered capsules in skeleton space (y up): the body (one
// chain from the tail's tip through hips, torso and neck, with the skull, the jaw and a crest of quills
// joined on by smooth minima), each leg (thigh, shin, and a foot of metatarsus, toes and claws,
// including the raised sickle claw), and the arm (upper arm, forearm, three clawed fingers). Legs come
// from one leg model: a foot frame standing on the tip of its main claw, and two-bone inverse
// kinematics from the hip to the ankle with the knee forward; the walk and the jump are keyed from the
// same model, so their feet stand where the model puts them.
//
// Parts. A group is cut into parts by planes across it at the joints; the part that is drawn on top at
// a joint also keeps a disc round the joint as wide as the group there, so that turning either part
// about the joint never opens a gap. Colour and relief are functions of the whole group, not of the
// part, which is why neighbouring parts meet without a visible seam in the setup pose. Each part is
// drawn upright at half the skeleton's scale, coverage supersampled 4 × 4 on its outline, and packed
// into the 1024 × 512 page on shelves, tallest first, 2 px apart.
//
// Look. Warm earth colours: a rust-brown back with dark bands across it that narrow down the flanks,
// tan flanks, a cream belly and throat; small scales everywhere; darker scaly shins and feet, horn
// coloured claws; an amber eye with a slit pupil under a brow ridge, a row of teeth, a nostril. The far
// leg is drawn in shade. Relief is a rounded cross-section of every capsule with scales, eye and brow
// standing proud; each part's normal map is made from the group's heights over the part's rectangle,
// flat wherever the page is transparent.
#include "tools/gen_content/raptor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "tools/gen_content/noise.h"

namespace orvanta::content {
namespace {

constexpr double kDeg = kPi / 180.0;
constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 512;
constexpr double kUnits = 2.0;     // skeleton units per page pixel
constexpr double kGround = -68.0;  // where the feet stand
constexpr int kSuper = 4;

glm::dvec2 rotate(glm::dvec2 v, double a) {
  const SinCos sc = sincos(a);
  return {v.x * sc.c - v.y * sc.s, v.x * sc.s + v.y * sc.c};
}
double angle_of(glm::dvec2 v) { return datan2(v.y, v.x); }
// An angle in (-pi, pi].
double wrap_angle(double a) {
  while (a > kPi) a -= kTwoPi;
  while (a <= -kPi) a += kTwoPi;
  return a;
}

// ---------------------------------------------------------------------------------------------
// Shapes

enum class Component { body, head, quill, thigh, shin, foot, claw, arm, finger };

struct Capsule {
  glm::dvec2 a{}, b{};
  double ra, rb;
  Component component;
  double lateral_bias = 0.0;  // added to the across-the-part coordinate (the jaw is all underside)
  double s0 = 0.0;            // length along the body's chain at a
};

struct Field {
  double sd = 1e9;
  double radius = 1.0;
  double lateral = 0.0;  // −1 underside … +1 back, across the dominant capsule
  double s = 0.0;        // along the body's chain
  Component component = Component::body;
};

Field capsule_field(const Capsule& c, glm::dvec2 p) {
  const SegmentDistance d = segment_distance(p, c.a, c.b);
  Field f;
  f.radius = mix(c.ra, c.rb, d.t);
  f.sd = d.distance - f.radius;
  const glm::dvec2 axis = c.a + (c.b - c.a) * d.t;
  const glm::dvec2 dir = normalize_or_zero(c.b - c.a);
  f.lateral = glm::dot(p - axis, perp(dir)) / f.radius + c.lateral_bias;
  f.s = c.s0 + glm::length(c.b - c.a) * d.t;
  f.component = c.component;
  return f;
}

Field blend(const Field& a, const Field& b, double k) {
  const double h = clamp01(0.5 + 0.5 * (b.sd - a.sd) / k);
  Field f = h > 0.5 ? a : b;
  f.sd = mix(b.sd, a.sd, h) - k * h * (1.0 - h);
  f.radius = mix(b.radius, a.radius, h);
  f.lateral = mix(b.lateral, a.lateral, h);
  f.s = mix(b.s, a.s, h);
  return f;
}

// A group: capsules combined by a hard minimum inside each list and smooth minima between lists.
struct Group {
  std::vector<std::vector<Capsule>> lists;
  std::vector<double> blends;  // blend width joining list i (i >= 1) to the lists before it
  double shade = 1.0;          // the far leg is drawn darker

  Field eval(glm::dvec2 p) const {
    Field all;
    for (std::size_t i = 0; i < lists.size(); ++i) {
      Field f;
      for (const Capsule& c : lists[i]) {
        const Field g = capsule_field(c, p);
        if (g.sd < f.sd) f = g;
      }
      all = i == 0 ? f : blend(f, all, blends[i]);
    }
    return all;
  }
  void bounds(glm::dvec2& lo, glm::dvec2& hi) const {
    lo = {1e9, 1e9};
    hi = {-1e9, -1e9};
    for (const auto& list : lists) {
      for (const Capsule& c : list) {
        for (auto [q, r] : {std::pair{c.a, c.ra}, std::pair{c.b, c.rb}}) {
          lo = {std::min(lo.x, q.x - r), std::min(lo.y, q.y - r)};
          hi = {std::max(hi.x, q.x + r), std::max(hi.y, q.y + r)};
        }
      }
    }
  }
};

// ---------------------------------------------------------------------------------------------
// The leg model

// The foot in its own frame: origin at the tip of the main claw where it meets the ground, toes along
// +x, y up. Turning the frame about its origin lifts the heel (clockwise) or the toes.
constexpr glm::dvec2 kFootAnkle{-125.0, 166.0};
constexpr glm::dvec2 kFootBall{-84.0, 18.0};
constexpr double kThighLength = 210.0;
constexpr double kShinLength = 180.0;
constexpr glm::dvec2 kHipJoint{-40.0, 440.0};

struct LegPose {
  glm::dvec2 hip{}, knee{}, ankle{}, ball{}, toe{};
  double foot = 0.0;       // rotation of the foot frame, radians
  double overreach = 0.0;  // how far the ankle was out of reach (0 when the leg could stand there)
};

LegPose solve_leg(glm::dvec2 hip, glm::dvec2 toe, double foot) {
  LegPose l;
  l.hip = hip;
  l.toe = toe;
  l.foot = foot;
  const glm::dvec2 ankle = toe + rotate(kFootAnkle, foot);
  const glm::dvec2 to_ankle = ankle - hip;
  const double want = glm::length(to_ankle);
  const double reach = kThighLength + kShinLength - 0.5;
  const double d = std::clamp(want, std::abs(kThighLength - kShinLength) + 1.0, reach);
  l.overreach = std::max(0.0, want - reach);
  const glm::dvec2 dir = to_ankle * (1.0 / want);
  const double a = (kThighLength * kThighLength - kShinLength * kShinLength + d * d) / (2.0 * d);
  const double h = std::sqrt(std::max(0.0, kThighLength * kThighLength - a * a));
  // perp(dir) of a leg pointing down points forward (+x): the knee bends forward.
  l.knee = hip + dir * a + perp(dir) * h;
  l.ankle = hip + dir * d;
  l.ball = l.ankle + rotate(kFootBall - kFootAnkle, foot);
  return l;
}

double thigh_angle(const LegPose& l) { return angle_of(l.knee - l.hip); }
double shin_angle(const LegPose& l) { return angle_of(l.ankle - l.knee); }
double foot_angle(const LegPose& l) { return angle_of(rotate(kFootBall - kFootAnkle, l.foot)); }

const LegPose& setup_leg(bool front) {
  static const LegPose f = solve_leg(kHipJoint, {165.0, kGround}, 0.0);
  static const LegPose b = solve_leg(kHipJoint, {-55.0, kGround}, 0.0);
  return front ? f : b;
}

Group leg_group(const LegPose& l, double shade) {
  auto foot = [&](glm::dvec2 q) { return l.toe + rotate(q, l.foot); };
  Group g;
  g.shade = shade;
  const glm::dvec2 hamstring = l.hip + glm::dvec2{-34.0, 8.0};
  g.lists.push_back({{l.hip, l.knee, 84.0, 38.0, Component::thigh}});
  g.lists.push_back({{hamstring, lerp(l.hip, l.knee, 0.6), 66.0, 44.0, Component::thigh}});
  g.lists.push_back({{l.knee, l.ankle, 40.0, 25.0, Component::shin}});
  g.lists.push_back({{l.ankle, l.ball, 24.0, 16.5, Component::foot},
                     {foot({-80.0, 16.0}), foot({-80.0, 16.0}), 15.5, 15.5, Component::foot},
                     {foot({-76.0, 15.0}), foot({-32.0, 12.0}), 12.0, 9.5, Component::foot},
                     {foot({-32.0, 12.0}), foot({-7.0, 10.0}), 9.5, 6.5, Component::foot},
                     {foot({-80.0, 22.0}), foot({-58.0, 38.0}), 9.0, 7.5, Component::foot},
                     {foot({-112.0, 92.0}), foot({-104.0, 74.0}), 7.0, 3.0, Component::foot}});
  g.lists.push_back({{foot({-8.0, 10.5}), foot({3.0, 2.5}), 5.2, 1.2, Component::claw},
                     {foot({-57.0, 40.0}), foot({-42.0, 55.0}), 7.0, 4.6, Component::claw},
                     {foot({-42.0, 55.0}), foot({-26.0, 58.0}), 4.6, 2.8, Component::claw},
                     {foot({-26.0, 58.0}), foot({-16.0, 50.0}), 2.8, 1.0, Component::claw}});
  g.blends = {0.0, 30.0, 14.0, 10.0, 2.0};
  return g;
}

// ---------------------------------------------------------------------------------------------
// The body

struct AxisPoint {
  glm::dvec2 p{};
  double r;
};
// Tail tip to the top of the neck.
const AxisPoint kAxis[] = {
    {{-792, 598}, 5},  {{-700, 590}, 13},  {{-600, 578}, 26}, {{-500, 562}, 41}, {{-400, 544}, 58}, {{-300, 524}, 76},
    {{-200, 506}, 94}, {{-100, 494}, 104}, {{0, 490}, 110},   {{100, 494}, 111}, {{178, 516}, 100}, {{226, 560}, 86},
    {{246, 610}, 76},  {{244, 670}, 68},   {{232, 740}, 62},  {{222, 806}, 60},
};
// Joints on the axis, by index into kAxis.
constexpr int kTail3Joint = 2;
constexpr int kTail2Joint = 4;
constexpr int kTail1Joint = 6;
constexpr int kTorso1Joint = 8;
constexpr int kTorso2Joint = 10;
constexpr int kNeckJoint = 12;
constexpr int kHeadJoint = 15;

// The head, in skeleton space.
constexpr glm::dvec2 kEye{270.0, 930.0};
constexpr double kEyeRadius = 12.5;
constexpr glm::dvec2 kNostril{378.0, 894.0};
const glm::dvec2 kMouth[] = {{400.0, 866.0}, {344.0, 864.0}, {278.0, 868.0}, {236.0, 882.0}};
// Brow ridge over the eye.
constexpr glm::dvec2 kBrowA{246.0, 950.0};
constexpr glm::dvec2 kBrowB{296.0, 946.0};

double axis_s(int index) {
  double s = 0.0;
  for (int i = 0; i < index; ++i) s += glm::length(kAxis[i + 1].p - kAxis[i].p);
  return s;
}

glm::dvec2 axis_direction(int index) {
  const int n = static_cast<int>(std::size(kAxis));
  const glm::dvec2 in = index > 0 ? normalize_or_zero(kAxis[index].p - kAxis[index - 1].p) : glm::dvec2{};
  const glm::dvec2 out = index + 1 < n ? normalize_or_zero(kAxis[index + 1].p - kAxis[index].p) : glm::dvec2{};
  return normalize_or_zero(in + out);
}

Group body_group() {
  Group g;
  std::vector<Capsule> chain;
  for (std::size_t i = 0; i + 1 < std::size(kAxis); ++i) {
    chain.push_back(
        {kAxis[i].p, kAxis[i + 1].p, kAxis[i].r, kAxis[i + 1].r, Component::body, 0.0, axis_s(static_cast<int>(i))});
  }
  const double head_s = axis_s(static_cast<int>(std::size(kAxis)) - 1);
  g.lists.push_back(chain);
  // Skull, back to snout, and the lower jaw under it (all underside).
  const std::vector<Capsule> skull = {{{200, 908}, {282, 912}, 60, 52, Component::head, 0.0, head_s},
                                      {{282, 912}, {350, 896}, 52, 38, Component::head, 0.0, head_s},
                                      {{350, 896}, {392, 880}, 38, 20, Component::head, 0.0, head_s}};
  std::vector<Capsule> head = skull;
  head.push_back({{214, 866}, {322, 852}, 40, 23, Component::head, -1.1, head_s});
  head.push_back({{322, 852}, {386, 853}, 23, 12, Component::head, -1.1, head_s});
  g.lists.push_back(head);
  // A crest of quills down the back of the head and neck: rooted just inside the outline, pointing
  // out and back along it.
  std::vector<Capsule> quills;
  auto quill = [&](const Capsule& c, double t, double len, double lean) {
    const glm::dvec2 dir = normalize_or_zero(c.b - c.a);
    const glm::dvec2 out = perp(dir);  // the back: chains run tail to head
    const double r = mix(c.ra, c.rb, t);
    const glm::dvec2 root = lerp(c.a, c.b, t) + out * (r - 5.0);
    quills.push_back({root, root + normalize_or_zero(out * (1.0 - lean) - dir * lean) * len, 7.0, 1.4, Component::quill,
                      1.0, head_s});
  };
  for (double t : {0.0, 0.3, 0.6}) quill(skull[0], t, 20.0, 0.7);
  for (int i = static_cast<int>(std::size(kAxis)) - 2; i >= kNeckJoint; --i) {
    for (double t : {0.75, 0.25}) quill(chain[static_cast<std::size_t>(i)], t, 32.0, 0.45);
  }
  g.lists.push_back(quills);
  g.blends = {0.0, 22.0, 4.0};
  return g;
}

// The arm hangs from the chest.
constexpr glm::dvec2 kShoulder{205.0, 476.0};
constexpr glm::dvec2 kElbow{238.0, 402.0};
constexpr glm::dvec2 kWrist{290.0, 394.0};

Group arm_group() {
  Group g;
  g.lists.push_back({{kShoulder, kElbow, 21.0, 15.0, Component::arm}, {kElbow, kWrist, 14.0, 10.5, Component::arm}});
  std::vector<Capsule> fingers;
  for (double a : {-30.0, -55.0, -80.0}) {
    const glm::dvec2 dir = rotate({1.0, 0.0}, a * kDeg);
    const glm::dvec2 knuckle = kWrist + dir * 20.0;
    fingers.push_back({kWrist, knuckle, 6.5, 4.5, Component::finger});
    fingers.push_back({knuckle, knuckle + rotate(dir, -45.0 * kDeg) * 14.0, 4.0, 0.9, Component::claw});
  }
  g.lists.push_back(fingers);
  g.blends = {0.0, 5.0};
  return g;
}

// ---------------------------------------------------------------------------------------------
// Colour and relief

const glm::dvec3 kBack = rgb8(108, 78, 44);
const glm::dvec3 kStripe = rgb8(54, 36, 24);
const glm::dvec3 kFlank = rgb8(182, 142, 88);
const glm::dvec3 kBelly = rgb8(230, 214, 174);
const glm::dvec3 kShin = rgb8(128, 100, 68);
const glm::dvec3 kClaw = rgb8(46, 40, 36);
const glm::dvec3 kOutline = rgb8(40, 28, 20);

double wnoise(glm::dvec2 p, double scale, std::uint32_t seed) {
  return periodic_noise(p.x / scale, p.y / scale, 4096, seed);
}

// Small scales: 0 in the seams, 1 on a scale's crown; about 9 units across.
double scale_bump(glm::dvec2 p, double size) {
  const CellSample c = cell_noise(p.x / size + 512.0, p.y / size + 512.0, 4096, 0x5CA1Eu);
  return glm::smoothstep(0.0, 0.5, c.f2 - c.f1);
}

// Coverage of the eye's disc: 0 outside, 1 inside.
double eye_mask(glm::dvec2 p) { return coverage((glm::length(p - kEye) - kEyeRadius) / kUnits); }

double mouth_distance(glm::dvec2 p) {
  double d = 1e9;
  for (std::size_t i = 0; i + 1 < std::size(kMouth); ++i)
    d = std::min(d, segment_distance(p, kMouth[i], kMouth[i + 1]).distance);
  return d;
}

// Teeth: small points hanging from the mouth line.
double teeth(glm::dvec2 p) {
  double m = 0.0;
  for (double x = 282.0; x <= 394.0; x += 12.0) {
    // The mouth line's height at x (it is nearly straight there).
    const double t = (x - kMouth[2].x) / (kMouth[0].x - kMouth[2].x);
    const double y = mix(kMouth[2].y, kMouth[0].y, t);
    const double h = mix(9.0, 6.0, t);
    const glm::dvec2 q = p - glm::dvec2{x, y};
    if (q.y > 0.5 || q.y < -h) continue;
    const double half = 3.4 * (1.0 + q.y / h);
    m = std::max(m, coverage((std::abs(q.x) - half) / kUnits));
  }
  return m;
}

glm::dvec3 body_colour(const Field& f, glm::dvec2 p) {
  const double depth = std::max(0.0, -f.sd);
  const double lat = f.lateral;
  glm::dvec3 c = lerp(kBelly, kFlank, glm::smoothstep(-0.8, -0.25, lat));
  c = lerp(c, kBack, glm::smoothstep(-0.05, 0.6, lat));
  // Bands across the back, narrowing down the flanks, fading on the head and the tail's tip.
  const double neck_end = axis_s(kHeadJoint);
  const double band_pos = f.s / 64.0 + 0.3 * wnoise(p, 80.0, 0xB4D5u);
  const double q = std::abs(band_pos - std::floor(band_pos) - 0.5) * 2.0;
  const double width = 0.46 * glm::smoothstep(-0.45, 0.75, lat) *
                       (1.0 - glm::smoothstep(neck_end - 60.0, neck_end + 20.0, f.s)) *
                       glm::smoothstep(30.0, 160.0, f.s);
  const double band = 1.0 - glm::smoothstep(width - 0.12, width, q);
  c = lerp(c, kStripe, band * 0.85);
  if (f.component == Component::quill) c = lerp(kStripe, kBack, 0.3);
  // Head: a darker brow, the eye with its ring, the nostril, the mouth line and the teeth.
  if (f.component == Component::head || f.s > neck_end - 10.0) {
    const double brow = segment_distance(p, kBrowA, kBrowB).distance;
    c = lerp(c, kStripe, (1.0 - glm::smoothstep(3.0, 9.0, brow)) * 0.7);
    const double eye_r = glm::length(p - kEye);
    if (eye_r < kEyeRadius + 4.0) {
      const glm::dvec3 ring = rgb8(34, 22, 14);
      glm::dvec3 iris = lerp(rgb8(246, 190, 40), rgb8(196, 110, 18), clamp01(eye_r / kEyeRadius));
      const glm::dvec2 d = p - kEye;
      const double slit = glm::length(glm::dvec2{d.x / 2.2, d.y / (kEyeRadius * 0.9)}) - 1.0;
      iris = lerp(iris, rgb8(12, 8, 6), coverage(slit * 2.0));
      iris = lerp(iris, rgb8(255, 250, 232), coverage((glm::length(d - glm::dvec2{-3.5, 3.5}) - 2.6) / kUnits));
      c = lerp(c, ring, coverage((eye_r - (kEyeRadius + 3.0)) / kUnits));
      c = lerp(c, iris, eye_mask(p));
    }
    const glm::dvec2 n = p - kNostril;
    c = lerp(c, kOutline, coverage((glm::length(glm::dvec2{n.x / 1.8, n.y}) - 3.2) / kUnits) * 0.9);
    const double mouth = mouth_distance(p);
    c = lerp(c, kOutline, (1.0 - glm::smoothstep(1.0, 3.5, mouth)) * 0.95);
    c = lerp(c, rgb8(238, 230, 204), teeth(p));
  }
  c = c * (0.88 + 0.12 * scale_bump(p, 9.0));
  c = c * (1.0 + 0.06 * wnoise(p, 30.0, 0xB4D6u));
  return lerp(c, kOutline, 1.0 - glm::smoothstep(0.5, 7.0, depth));
}

glm::dvec3 limb_colour(const Field& f, glm::dvec2 p) {
  const double depth = std::max(0.0, -f.sd);
  glm::dvec3 c{};
  switch (f.component) {
    case Component::thigh: {
      c = lerp(kFlank, kBack, glm::smoothstep(-0.3, 0.9, f.lateral));
      const double band_pos = p.x / 58.0 + 0.25 * wnoise(p, 70.0, 0xB4D7u) + p.y / 400.0;
      const double q = std::abs(band_pos - std::floor(band_pos) - 0.5) * 2.0;
      c = lerp(c, kStripe, (1.0 - glm::smoothstep(0.24, 0.36, q)) * 0.7 * glm::smoothstep(300.0, 420.0, p.y));
      c = c * (0.88 + 0.12 * scale_bump(p, 9.0));
      break;
    }
    case Component::shin:
    case Component::foot:
    case Component::finger:
    case Component::arm: {
      c = f.component == Component::arm ? lerp(kFlank, kBack, glm::smoothstep(-0.2, 0.8, f.lateral)) : kShin;
      // Scutes: larger plates down the front of shins and feet.
      c = c * (0.8 + 0.2 * scale_bump(p, 7.0));
      break;
    }
    default: {
      // Claws: dark horn, paler towards the tip (the narrow end).
      c = lerp(kClaw, rgb8(120, 110, 96), glm::smoothstep(5.0, 1.0, f.radius));
      break;
    }
  }
  c = c * (1.0 + 0.06 * wnoise(p, 30.0, 0xB4D8u));
  return lerp(c, kOutline, 1.0 - glm::smoothstep(0.5, 6.0, depth));
}

// Height of a group's surface in page pixels.
double group_height(const Field& f, glm::dvec2 p) {
  if (f.sd >= 0.0) return 0.0;
  const double r = std::max(f.radius, 1.0) / kUnits;
  const double d = std::min(-f.sd / kUnits, r);
  const bool claw = f.component == Component::claw || f.component == Component::quill;
  double h = (claw ? 0.8 : 0.6) * std::sqrt(d * (2.0 * r - d));
  const double inward = glm::smoothstep(0.0, 3.0, d);
  const bool plates =
      f.component == Component::shin || f.component == Component::foot || f.component == Component::finger;
  h += inward * (claw ? 0.0 : 0.7 * scale_bump(p, plates ? 7.0 : 9.0));
  // The eye bulges under its brow; the mouth is a groove.
  const double eye_r = glm::length(p - kEye) / kUnits;
  const double er = kEyeRadius / kUnits + 1.5;
  if (eye_r < er) h += 2.5 * std::sqrt(std::max(0.0, 1.0 - (eye_r / er) * (eye_r / er)));
  if (f.component == Component::head || f.component == Component::body) {
    const double brow = segment_distance(p, kBrowA, kBrowB).distance / kUnits;
    h += 1.6 * (1.0 - glm::smoothstep(0.0, 4.0, brow));
    h -= 1.2 * (1.0 - glm::smoothstep(0.0, 2.0, mouth_distance(p) / kUnits));
  }
  return h;
}

// ---------------------------------------------------------------------------------------------
// Parts

struct Cut {
  glm::dvec2 point{};
  glm::dvec2 normal{};  // towards the part beyond the joint
  double disc;          // radius round the joint kept by the part on top (0: none)
};

struct PartDef {
  std::string name;
  std::string bone;
  const Group* group;
  bool limb;                // colour as a limb, not as the body
  std::vector<Cut> beyond;  // the part lies beyond these joints
  std::vector<Cut> before;  // … and before these
  std::vector<Cut> discs;   // joints where it lies on top
};

constexpr double kCutMargin = 3.0;

double region_sd(const PartDef& part, const Field& f, glm::dvec2 p) {
  double own = -1e9;
  for (const Cut& c : part.beyond) own = std::max(own, -glm::dot(p - c.point, c.normal) - kCutMargin);
  for (const Cut& c : part.before) own = std::max(own, glm::dot(p - c.point, c.normal) - kCutMargin);
  for (const Cut& c : part.discs) own = std::min(own, glm::length(p - c.point) - c.disc);
  return std::max(f.sd, own);
}

struct PartImage {
  PartDef def;
  double x0 = 0.0;   // left edge in skeleton units
  double top = 0.0;  // top edge in skeleton units
  int width = 0;     // page pixels
  int height = 0;
  int page_x = 0;
  int page_y = 0;
  Image colour{1, 1, 4};
  Image normals{1, 1, 3};

  glm::dvec2 centre() const { return {x0 + width * kUnits * 0.5, top - height * kUnits * 0.5}; }
  glm::dvec2 world(double px, double py) const { return {x0 + px * kUnits, top - py * kUnits}; }
};

// Extent of a part's coverage, found on a grid of one page pixel.
void part_extent(const PartDef& part, glm::dvec2& lo, glm::dvec2& hi) {
  glm::dvec2 glo{};
  glm::dvec2 ghi{};
  part.group->bounds(glo, ghi);
  lo = {1e9, 1e9};
  hi = {-1e9, -1e9};
  for (double y = glo.y - 4.0; y <= ghi.y + 4.0; y += kUnits) {
    for (double x = glo.x - 4.0; x <= ghi.x + 4.0; x += kUnits) {
      const glm::dvec2 p{x, y};
      if (region_sd(part, part.group->eval(p), p) > kUnits) continue;
      lo = {std::min(lo.x, x), std::min(lo.y, y)};
      hi = {std::max(hi.x, x), std::max(hi.y, y)};
    }
  }
}

void render_part(PartImage& part) {
  const PartDef& def = part.def;
  part.colour = Image(part.width, part.height, 4);
  HeightField heights(part.width, part.height);
  for_each_row(part.height, [&](int y) {
    for (int x = 0; x < part.width; ++x) {
      const glm::dvec2 centre = part.world(x + 0.5, y + 0.5);
      const Field f = def.group->eval(centre);
      heights.at(x, y) = group_height(f, centre);
      const double sd = region_sd(def, f, centre);
      auto colour_at = [&](const Field& g, glm::dvec2 p) {
        return (def.limb ? limb_colour(g, p) : body_colour(g, p)) * def.group->shade;
      };
      if (sd > kUnits * 1.5) {
        part.colour.set_rgba(x, y, kOutline * def.group->shade, 0.0);
        continue;
      }
      if (sd < -kUnits * 1.5) {
        part.colour.set_rgba(x, y, colour_at(f, centre), 1.0);
        continue;
      }
      glm::dvec3 sum{};
      int covered = 0;
      for (int sy = 0; sy < kSuper; ++sy) {
        for (int sx = 0; sx < kSuper; ++sx) {
          const glm::dvec2 p = part.world(x + (sx + 0.5) / kSuper, y + (sy + 0.5) / kSuper);
          const Field g = def.group->eval(p);
          if (region_sd(def, g, p) > 0.0) continue;
          sum = sum + colour_at(g, p);
          ++covered;
        }
      }
      const double alpha = static_cast<double>(covered) / (kSuper * kSuper);
      part.colour.set_rgba(x, y, covered > 0 ? sum * (1.0 / covered) : kOutline * def.group->shade, alpha);
    }
  });
  part.normals = normal_map(heights, 1.0, Edges::clamp);
  for (int y = 0; y < part.height; ++y) {
    for (int x = 0; x < part.width; ++x) {
      if (part.colour.at(x, y, 3) < 0.5 / 255.0) part.normals.set_rgb(x, y, {0.5, 0.5, 1.0});
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Bones

struct BoneDef {
  std::string name;
  std::string parent;
  glm::dvec2 origin{};  // setup pose, skeleton space
  double rotation;      // setup pose, world, radians
  double length;
};

// The bone's setup values relative to its parent.
struct Local {
  double x = 0.0;
  double y = 0.0;
  double rotation = 0.0;  // radians
};

const BoneDef* find_bone(const std::vector<BoneDef>& bones, const std::string& name) {
  for (const BoneDef& b : bones) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

Local local_of(const std::vector<BoneDef>& bones, const BoneDef& b) {
  const BoneDef* parent = find_bone(bones, b.parent);
  if (parent == nullptr) return {b.origin.x, b.origin.y, b.rotation};
  const glm::dvec2 d = rotate(b.origin - parent->origin, -parent->rotation);
  return {d.x, d.y, wrap_angle(b.rotation - parent->rotation)};
}

std::vector<BoneDef> make_bones() {
  auto along = [](int from, glm::dvec2 to) { return angle_of(to - kAxis[from].p); };
  auto span = [](int from, glm::dvec2 to) { return glm::length(to - kAxis[from].p); };
  const LegPose& fl = setup_leg(true);
  const LegPose& bl = setup_leg(false);
  const glm::dvec2 snout{392.0, 880.0};
  const glm::dvec2 skull_back{200.0, 908.0};
  std::vector<BoneDef> bones = {
      {"root", "", {0.0, 0.0}, 0.0, 0.0},
      {"hip", "root", kHipJoint, 0.0, 40.0},
      {"torso1", "hip", kAxis[kTorso1Joint].p, along(kTorso1Joint, kAxis[kTorso2Joint].p),
       span(kTorso1Joint, kAxis[kTorso2Joint].p)},
      {"torso2", "torso1", kAxis[kTorso2Joint].p, along(kTorso2Joint, kAxis[kNeckJoint].p),
       span(kTorso2Joint, kAxis[kNeckJoint].p)},
      {"neck", "torso2", kAxis[kNeckJoint].p, along(kNeckJoint, kAxis[kHeadJoint].p),
       span(kNeckJoint, kAxis[kHeadJoint].p)},
      {"head", "neck", kAxis[kHeadJoint].p, angle_of(snout - skull_back), glm::length(snout - kAxis[kHeadJoint].p)},
      {"tail1", "hip", kAxis[kTail1Joint].p, along(kTail1Joint, kAxis[kTail2Joint].p),
       span(kTail1Joint, kAxis[kTail2Joint].p)},
      {"tail2", "tail1", kAxis[kTail2Joint].p, along(kTail2Joint, kAxis[kTail3Joint].p),
       span(kTail2Joint, kAxis[kTail3Joint].p)},
      {"tail3", "tail2", kAxis[kTail3Joint].p, along(kTail3Joint, kAxis[0].p), span(kTail3Joint, kAxis[0].p)},
      {"back_thigh", "hip", bl.hip, thigh_angle(bl), kThighLength},
      {"back_shin", "back_thigh", bl.knee, shin_angle(bl), kShinLength},
      {"back_foot", "back_shin", bl.ankle, foot_angle(bl), glm::length(kFootBall - kFootAnkle)},
      {"front_thigh", "hip", fl.hip, thigh_angle(fl), kThighLength},
      {"front_shin", "front_thigh", fl.knee, shin_angle(fl), kShinLength},
      {"front_foot", "front_shin", fl.ankle, foot_angle(fl), glm::length(kFootBall - kFootAnkle)},
      {"front_arm", "torso2", kShoulder, angle_of(kElbow - kShoulder), glm::length(kElbow - kShoulder)},
      {"front_hand", "front_arm", kElbow, angle_of(kWrist - kElbow), glm::length(kWrist - kElbow)},
  };
  return bones;
}

// ---------------------------------------------------------------------------------------------
// Animation

// One key: every moving bone's local rotation and translation relative to its setup values.
struct BoneKey {
  double rotate = 0.0;  // degrees
  double x = 0.0;
  double y = 0.0;
};

struct Frame {
  glm::dvec2 hip_offset{};
  double hip_turn = 0.0;  // radians
  glm::dvec2 front_toe{}, back_toe{};
  double front_foot = 0.0, back_foot = 0.0;  // foot frame rotations
  // Local rotation offsets (degrees) of the bones that are not placed by the legs.
  std::vector<std::pair<std::string, double>> turns;
};

double ease(double t) { return t * t * (3.0 - 2.0 * t); }
double bump(double t) { return t <= 0.0 || t >= 1.0 ? 0.0 : dsin(kPi * t); }

// Piecewise eased curve through (time, value) keys.
double curve(std::initializer_list<std::pair<double, double>> keys, double t) {
  auto it = keys.begin();
  if (t <= it->first) return it->second;
  for (auto next = it + 1; next != keys.end(); ++it, ++next) {
    if (t <= next->first) return mix(it->second, next->second, ease((t - it->first) / (next->first - it->first)));
  }
  return (keys.end() - 1)->second;
}

constexpr double kStanceShare = 0.62;
constexpr double kStrideFront = 165.0;
constexpr double kStrideBack = -60.0;

void walk_foot(double u, glm::dvec2& toe, double& foot) {
  if (u < kStanceShare) {
    const double s = u / kStanceShare;
    toe = {mix(kStrideFront, kStrideBack, s), kGround};
    // The heel lifts in the last third of the stance, the foot turning about the claw's tip.
    foot = -24.0 * kDeg * glm::smoothstep(0.62, 1.0, s);
  } else {
    const double s = (u - kStanceShare) / (1.0 - kStanceShare);
    toe = {mix(kStrideBack, kStrideFront, ease(s)), kGround + 78.0 * bump(s) * (1.0 - 0.35 * s)};
    foot = mix(-24.0, 0.0, glm::smoothstep(0.0, 0.9, s)) * kDeg - 30.0 * kDeg * bump(s);
  }
}

Frame walk_frame(double phase) {
  Frame f;
  const double w = kTwoPi * phase;
  // Highest when a leg stands under the hip (about a third into each stance), lowest between.
  const double bob = dcos(2.0 * (w - kTwoPi * 0.3));
  f.hip_offset = {6.0 * dsin(2.0 * w), -8.0 + 11.0 * bob};
  f.hip_turn = 1.5 * kDeg * dsin(2.0 * w + 0.6);
  walk_foot(phase, f.front_toe, f.front_foot);
  double back = phase + 0.5;
  back -= std::floor(back);
  walk_foot(back, f.back_toe, f.back_foot);
  f.turns = {
      {"torso1", -1.6 * bob},
      {"torso2", 1.2 * dsin(2.0 * w - 0.8)},
      {"neck", 4.0 * dsin(2.0 * w - 1.2)},
      {"head", -3.5 * dsin(2.0 * w - 1.5) + 1.5 * dsin(w)},
      {"tail1", 3.0 * dsin(2.0 * w + 0.4)},
      {"tail2", 4.5 * dsin(2.0 * w - 0.2)},
      {"tail3", 7.0 * dsin(2.0 * w - 0.9)},
      {"front_arm", 8.0 * dsin(w + 0.5)},
      {"front_hand", 10.0 * dsin(w - 0.3)},
  };
  return f;
}

Frame jump_frame(double t) {
  Frame f;
  const double lift =
      curve({{0.0, 0.0}, {0.24, -64.0}, {0.4, 150.0}, {0.54, 176.0}, {0.68, 120.0}, {0.8, -56.0}, {1.0, 0.0}}, t);
  f.hip_offset = {curve({{0.0, 0.0}, {0.24, -10.0}, {0.54, 18.0}, {0.8, 4.0}, {1.0, 0.0}}, t), lift};
  f.hip_turn = curve({{0.0, 0.0}, {0.24, -4.0}, {0.45, 5.0}, {0.8, -3.0}, {1.0, 0.0}}, t) * kDeg;
  // Feet stay where they stood until the legs are straight, then fold up under the body.
  const double air = std::max(0.0, lift - 16.0);
  const double tuck = 56.0 * bump((t - 0.4) / 0.34);
  f.front_toe = setup_leg(true).toe + glm::dvec2{-10.0 * tuck / 56.0, air + tuck};
  f.back_toe = setup_leg(false).toe + glm::dvec2{20.0 * tuck / 56.0, air + tuck};
  f.front_foot = -(28.0 * tuck / 56.0 + 16.0 * glm::smoothstep(0.0, 30.0, std::max(0.0, lift))) * kDeg;
  f.back_foot = f.front_foot;
  const double crouch = curve({{0.0, 0.0}, {0.24, 1.0}, {0.4, -0.6}, {0.68, 0.2}, {0.8, 0.9}, {1.0, 0.0}}, t);
  f.turns = {
      {"torso1", 3.0 * crouch},
      {"neck", -8.0 * crouch},
      {"head", 6.0 * crouch},
      {"tail1", -5.0 * crouch},
      {"tail2", -6.0 * crouch},
      {"tail3", -8.0 * crouch},
      {"front_arm", 25.0 * curve({{0.0, 0.0}, {0.4, -1.0}, {0.7, -0.6}, {1.0, 0.0}}, t)},
      {"front_hand", 20.0 * curve({{0.0, 0.0}, {0.4, -1.0}, {0.7, -0.4}, {1.0, 0.0}}, t)},
  };
  return f;
}

Frame grab_frame(double t) {
  Frame f;
  f.front_toe = setup_leg(true).toe;
  f.back_toe = setup_leg(false).toe;
  const double reach = curve({{0.0, 0.0}, {0.18, 1.0}, {0.3, 1.0}, {0.5, 0.0}}, t);
  const double close = curve({{0.0, 0.0}, {0.18, -0.6}, {0.26, 1.0}, {0.5, 0.0}}, t);
  f.turns = {
      {"front_arm", -62.0 * reach}, {"front_hand", 30.0 * close}, {"torso2", -3.0 * reach},
      {"neck", 4.0 * reach},        {"head", -8.0 * reach},
  };
  return f;
}

struct Timeline {
  std::string bone;
  bool translate;
  std::vector<double> times;
  std::vector<BoneKey> keys;
};

struct Animation {
  std::string name;
  std::vector<Timeline> timelines;
};

// Samples a frame function at `count` + 1 evenly spaced times over `duration` and turns each sample into
// bone keys. `periodic`: the last key repeats the first exactly.
Animation sample_animation(const std::string& name, double duration, int count, bool periodic,
                           const std::function<Frame(double)>& frame, const std::vector<BoneDef>& bones,
                           double& overreach) {
  Animation a;
  a.name = name;
  std::vector<Timeline> rotations;
  auto rotation = [&](const std::string& bone) -> Timeline& {
    for (Timeline& t : rotations) {
      if (t.bone == bone) return t;
    }
    rotations.push_back({bone, false, {}, {}});
    return rotations.back();
  };
  Timeline hip_move{"hip", true, {}, {}};
  auto setup_local = [&](const std::string& bone) { return local_of(bones, *find_bone(bones, bone)).rotation; };
  for (int k = 0; k <= count; ++k) {
    const double time = duration * k / count;
    const double u = (periodic ? (k % count) : k) / static_cast<double>(count);
    const Frame f = frame(u);
    const glm::dvec2 hip = kHipJoint + f.hip_offset;
    const double hip_world = f.hip_turn;
    hip_move.times.push_back(time);
    hip_move.keys.push_back({0.0, f.hip_offset.x, f.hip_offset.y});
    rotation("hip").times.push_back(time);
    rotation("hip").keys.push_back({f.hip_turn / kDeg, 0.0, 0.0});
    for (bool front : {false, true}) {
      const LegPose l = solve_leg(hip, front ? f.front_toe : f.back_toe, front ? f.front_foot : f.back_foot);
      overreach = std::max(overreach, l.overreach);
      const std::string side = front ? "front_" : "back_";
      const double thigh = thigh_angle(l);
      const double shin = shin_angle(l);
      const double foot = foot_angle(l);
      const std::pair<std::string, double> locals[] = {
          {side + "thigh", thigh - hip_world}, {side + "shin", shin - thigh}, {side + "foot", foot - shin}};
      for (const auto& [bone, local] : locals) {
        Timeline& t = rotation(bone);
        t.times.push_back(time);
        t.keys.push_back({wrap_angle(local - setup_local(bone)) / kDeg, 0.0, 0.0});
      }
    }
    for (const auto& [bone, degrees] : f.turns) {
      Timeline& t = rotation(bone);
      t.times.push_back(time);
      t.keys.push_back({degrees, 0.0, 0.0});
    }
  }
  // Bones in skeleton order, the hip's translation after its rotation; timelines that hold their bone
  // in the setup pose throughout are left out.
  auto still = [](const Timeline& t) {
    return std::all_of(t.keys.begin(), t.keys.end(), [](const BoneKey& k) {
      return std::abs(k.rotate) < 0.005 && std::abs(k.x) < 0.005 && std::abs(k.y) < 0.005;
    });
  };
  for (const BoneDef& b : bones) {
    for (Timeline& t : rotations) {
      if (t.bone == b.name && !still(t)) a.timelines.push_back(t);
    }
    if (b.name == "hip" && !still(hip_move)) a.timelines.push_back(hip_move);
  }
  return a;
}

// ---------------------------------------------------------------------------------------------
// Text output

// A number rounded to `decimals` places, without trailing zeros ("-12.5", "3", "0.07").
std::string number(double v, int decimals) {
  long long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  long long n = std::llround(v * static_cast<double>(scale));
  std::string sign = n < 0 ? "-" : "";
  if (n < 0) n = -n;
  std::string out = sign + std::to_string(n / scale);
  long long frac = n % scale;
  if (frac != 0) {
    std::string digits = std::to_string(frac);
    digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    out += "." + digits;
  }
  return out == "-0" ? "0" : out;
}

std::string q(const std::string& s) { return "\"" + s + "\""; }

// 64-bit FNV-1a of the text, as 11 characters of the base64 alphabet.
std::string text_hash(const std::string& text) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (int i = 0; i < 11; ++i) {
    out += kAlphabet[h & 63u];
    h >>= 6;
  }
  return out;
}

std::string skeleton_json(const std::vector<BoneDef>& bones, const std::vector<PartImage>& parts,
                          const std::vector<Animation>& animations) {
  std::string body;
  body += "\"bones\": [\n";
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const BoneDef& b = bones[i];
    const Local l = local_of(bones, b);
    body += "\t{ \"name\": " + q(b.name);
    if (!b.parent.empty()) body += ", \"parent\": " + q(b.parent);
    body += ", \"length\": " + number(b.length, 2) + ", \"x\": " + number(l.x, 2) + ", \"y\": " + number(l.y, 2) +
            ", \"rotation\": " + number(l.rotation / kDeg, 2) + ", \"scaleX\": 1, \"scaleY\": 1 }";
    body += i + 1 < bones.size() ? ",\n" : "\n";
  }
  body += "],\n\"slots\": [\n";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const PartDef& d = parts[i].def;
    body += "\t{ \"name\": " + q(d.name) + ", \"bone\": " + q(d.bone) + ", \"attachment\": " + q(d.name) + " }";
    body += i + 1 < parts.size() ? ",\n" : "\n";
  }
  body += "],\n\"skins\": [\n\t{\n\t\t\"name\": \"default\",\n\t\t\"attachments\": {\n";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const PartImage& p = parts[i];
    const BoneDef& b = *find_bone(bones, p.def.bone);
    // The part stands upright in the setup pose: place its centre in the bone's frame and undo the
    // bone's rotation.
    const glm::dvec2 at = rotate(p.centre() - b.origin, -b.rotation);
    body += "\t\t\t" + q(p.def.name) + ": {\n\t\t\t\t" + q(p.def.name) + ": { \"x\": " + number(at.x, 2) +
            ", \"y\": " + number(at.y, 2) + ", \"rotation\": " + number(-b.rotation / kDeg, 2) +
            ", \"width\": " + std::to_string(static_cast<int>(p.width * kUnits)) +
            ", \"height\": " + std::to_string(static_cast<int>(p.height * kUnits)) + " }\n\t\t\t}";
    body += i + 1 < parts.size() ? ",\n" : "\n";
  }
  body += "\t\t}\n\t}\n],\n\"animations\": {\n";
  for (std::size_t i = 0; i < animations.size(); ++i) {
    const Animation& a = animations[i];
    body += "\t" + q(a.name) + ": {";
    if (a.timelines.empty()) {
      body += "}";
    } else {
      body += "\n\t\t\"bones\": {\n";
      // Group each bone's rotate and translate timelines.
      std::vector<std::string> order;
      for (const Timeline& t : a.timelines) {
        if (std::find(order.begin(), order.end(), t.bone) == order.end()) order.push_back(t.bone);
      }
      for (std::size_t b = 0; b < order.size(); ++b) {
        body += "\t\t\t" + q(order[b]) + ": {\n";
        std::vector<const Timeline*> own;
        for (const Timeline& t : a.timelines) {
          if (t.bone == order[b]) own.push_back(&t);
        }
        for (std::size_t o = 0; o < own.size(); ++o) {
          const Timeline& t = *own[o];
          body += std::string("\t\t\t\t") + (t.translate ? "\"translate\"" : "\"rotate\"") + ": [\n";
          for (std::size_t k = 0; k < t.keys.size(); ++k) {
            body += "\t\t\t\t\t{ \"time\": " + number(t.times[k], 4);
            if (t.translate) {
              body += ", \"x\": " + number(t.keys[k].x, 2) + ", \"y\": " + number(t.keys[k].y, 2);
            } else {
              body += ", \"angle\": " + number(t.keys[k].rotate, 2);
            }
            body += k + 1 < t.keys.size() ? " },\n" : " }\n";
          }
          body += o + 1 < own.size() ? "\t\t\t\t],\n" : "\t\t\t\t]\n";
        }
        body += b + 1 < order.size() ? "\t\t\t},\n" : "\t\t\t}\n";
      }
      body += "\t\t}\n\t}";
    }
    body += i + 1 < animations.size() ? ",\n" : "\n";
  }
  body += "}\n}\n";
  const std::string head = "{\n\"skeleton\": { \"hash\": " + q(text_hash(body)) +
                           ", \"spine\": \"3.8.99\", \"x\": " + number(kRaptorX, 2) +
                           ", \"y\": " + number(kRaptorY, 2) + ", \"width\": " + number(kRaptorWidth, 2) +
                           ", \"height\": " + number(kRaptorHeight, 2) + ", \"images\": \"\", \"audio\": \"\" },\n";
  return head + body;
}

std::string atlas_text(const std::vector<PartImage>& parts) {
  std::string t = "\nraptorhalf.png\nsize: " + std::to_string(kPageWidth) + "," + std::to_string(kPageHeight) +
                  "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
  for (const PartImage& p : parts) {
    const std::string size = std::to_string(p.width) + ", " + std::to_string(p.height);
    t += p.def.name + "\n  rotate: false\n  xy: " + std::to_string(p.page_x) + ", " + std::to_string(p.page_y) +
         "\n  size: " + size + "\n  orig: " + size + "\n  offset: 0, 0\n  index: -1\n";
  }
  return t;
}

}  // namespace

Raptor draw_raptor() {
  Raptor out;
  const Group body = body_group();
  const Group front_leg = leg_group(setup_leg(true), 1.0);
  const Group back_leg = leg_group(setup_leg(false), 0.62);
  const Group arm = arm_group();

  auto joint = [](int index, double disc) { return Cut{kAxis[index].p, axis_direction(index), disc}; };
  auto leg_cut = [](const LegPose& l, bool knee, double disc) {
    const glm::dvec2 p = knee ? l.knee : l.ankle;
    const glm::dvec2 in = normalize_or_zero(knee ? l.knee - l.hip : l.ankle - l.knee);
    const glm::dvec2 outd = normalize_or_zero(knee ? l.ankle - l.knee : l.ball - l.ankle);
    return Cut{p, normalize_or_zero(in + outd), disc};
  };
  const Cut tail3 = joint(kTail3Joint, kAxis[kTail3Joint].r);
  const Cut tail2 = joint(kTail2Joint, kAxis[kTail2Joint].r);
  const Cut tail1 = joint(kTail1Joint, kAxis[kTail1Joint].r);
  const Cut torso1 = joint(kTorso1Joint, kAxis[kTorso1Joint].r);
  const Cut torso2 = joint(kTorso2Joint, kAxis[kTorso2Joint].r);
  const Cut neck = joint(kNeckJoint, kAxis[kNeckJoint].r);
  const Cut head = joint(kHeadJoint, kAxis[kHeadJoint].r + 6.0);
  const Cut elbow{kElbow, normalize_or_zero(normalize_or_zero(kElbow - kShoulder) + normalize_or_zero(kWrist - kElbow)),
                  16.0};

  // Drawing order, back to front. The part nearer the hip lies on top along the tail; the chest
  // covers the neck's root; the head covers the neck's top; thighs cover shins, shins cover feet.
  std::vector<PartDef> defs;
  for (bool front : {false, true}) {
    const LegPose& l = setup_leg(front);
    const Group* g = front ? &front_leg : &back_leg;
    const std::string side = front ? "front_" : "back_";
    const Cut knee = leg_cut(l, true, 41.0);
    const Cut ankle = leg_cut(l, false, 26.0);
    std::vector<PartDef> leg = {
        {side + "foot", side + "foot", g, true, {ankle}, {}, {}},
        {side + "shin", side + "shin", g, true, {knee}, {ankle}, {ankle}},
        {side + "thigh", side + "thigh", g, true, {}, {knee}, {knee}},
    };
    if (!front) {
      defs.insert(defs.end(), leg.begin(), leg.end());
      defs.push_back({"tail3", "tail3", &body, false, {}, {tail3}, {}});
      defs.push_back({"tail2", "tail2", &body, false, {tail3}, {tail2}, {tail3}});
      defs.push_back({"tail1", "tail1", &body, false, {tail2}, {tail1}, {tail2}});
      defs.push_back({"hips", "hip", &body, false, {tail1}, {torso1}, {tail1}});
      defs.push_back({"torso", "torso1", &body, false, {torso1}, {torso2}, {torso1}});
      defs.push_back({"neck", "neck", &body, false, {neck}, {head}, {}});
      defs.push_back({"chest", "torso2", &body, false, {torso2}, {neck}, {torso2, neck}});
      defs.push_back({"head", "head", &body, false, {head}, {}, {head}});
    } else {
      defs.insert(defs.end(), leg.begin(), leg.end());
    }
  }
  defs.push_back({"front_hand", "front_hand", &arm, true, {elbow}, {}, {}});
  defs.push_back({"front_arm", "front_arm", &arm, true, {}, {elbow}, {elbow}});

  // Rectangles: the coverage plus a margin; the parts at the bounds' edges are stretched to them
  // exactly (with transparent margin), as the skeleton's stated bounds are the attachments' bounds.
  const double right = kRaptorX + kRaptorWidth;
  const double top = kRaptorY + kRaptorHeight;
  std::vector<PartImage> parts;
  for (const PartDef& d : defs) {
    glm::dvec2 lo{};
    glm::dvec2 hi{};
    part_extent(d, lo, hi);
    PartImage p;
    p.def = d;
    const double margin = 3.0 * kUnits;
    double x0 = lo.x - margin;
    double x1 = hi.x + margin;
    double y0 = lo.y - margin;
    double y1 = hi.y + margin;
    const bool left_edge = d.name == "tail3";
    const bool right_edge = d.name == "head";
    const bool top_edge = d.name == "head";
    const bool bottom_edge = d.name == "front_foot" || d.name == "back_foot";
    if ((left_edge && lo.x < kRaptorX + kUnits) || (bottom_edge && lo.y < kRaptorY + kUnits) ||
        (right_edge && hi.x > right - kUnits) || (top_edge && hi.y > top - kUnits)) {
      out.error = "part " + d.name + " does not fit inside the character's bounds";
    }
    if (left_edge) x0 = kRaptorX;
    if (bottom_edge) y0 = kRaptorY;
    p.width = static_cast<int>(std::ceil((x1 - x0) / kUnits));
    p.height = static_cast<int>(std::ceil((y1 - y0) / kUnits));
    p.x0 = right_edge ? right - p.width * kUnits : x0;
    p.top = top_edge ? top : y0 + p.height * kUnits;
    if (p.x0 < kRaptorX - 1e-9 || p.x0 + p.width * kUnits > right + 1e-9 || p.top > top + 1e-9 ||
        p.top - p.height * kUnits < kRaptorY - 1e-9) {
      out.error = "part " + d.name + " reaches outside the character's bounds";
    }
    parts.push_back(std::move(p));
  }
  for (PartImage& p : parts) render_part(p);

  // Shelf packing, tallest first (ties by name), 2 px apart and from the page's edges.
  std::vector<std::size_t> order(parts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (parts[a].height != parts[b].height) return parts[a].height > parts[b].height;
    return parts[a].def.name < parts[b].def.name;
  });
  constexpr int kPad = 2;
  int x = kPad;
  int y = kPad;
  int shelf = 0;
  for (std::size_t i : order) {
    PartImage& p = parts[i];
    if (x + p.width + kPad > kPageWidth) {
      x = kPad;
      y += shelf + kPad;
      shelf = 0;
    }
    p.page_x = x;
    p.page_y = y;
    x += p.width + kPad;
    shelf = std::max(shelf, p.height);
    if (p.width + 2 * kPad > kPageWidth || y + p.height + kPad > kPageHeight)
      out.error = "the parts do not fit the atlas page";
  }
  out.atlas.colour = Image(kPageWidth, kPageHeight, 4);
  out.atlas.normals = Image(kPageWidth, kPageHeight, 3);
  for (int py = 0; py < kPageHeight; ++py) {
    for (int px = 0; px < kPageWidth; ++px) out.atlas.normals.set_rgb(px, py, {0.5, 0.5, 1.0});
  }
  if (!out.error.empty()) return out;
  for (const PartImage& p : parts) {
    for (int py = 0; py < p.height; ++py) {
      for (int px = 0; px < p.width; ++px) {
        for (int c = 0; c < 4; ++c) out.atlas.colour.at(p.page_x + px, p.page_y + py, c) = p.colour.at(px, py, c);
        for (int c = 0; c < 3; ++c) out.atlas.normals.at(p.page_x + px, p.page_y + py, c) = p.normals.at(px, py, c);
      }
    }
    out.regions.push_back({p.def.name, p.page_x, p.page_y, p.width, p.height});
  }

  const std::vector<BoneDef> bones = make_bones();
  std::vector<Animation> animations;
  struct Sampled {
    const char* name;
    double duration;
    int keys;
    bool periodic;
    Frame (*frame)(double);
  };
  const Sampled sampled[] = {{"Jump", 1.0, 24, false, jump_frame},
                             {"empty", 0.0, 0, false, nullptr},
                             {"gungrab", 0.5, 12, false, grab_frame},
                             {"walk", 1.0, 24, true, walk_frame}};
  for (const Sampled& a : sampled) {
    if (a.frame == nullptr) {
      animations.push_back({a.name, {}});
      continue;
    }
    double overreach = 0.0;
    animations.push_back(sample_animation(a.name, a.duration, a.keys, a.periodic, a.frame, bones, overreach));
    if (overreach > 1.0) {
      char text[128];
      std::snprintf(text, sizeof text, "%s asks a leg to reach %.1f units further than it can", a.name, overreach);
      out.error = text;
    }
  }
  out.skeleton_json = skeleton_json(bones, parts, animations);
  out.atlas_text = atlas_text(parts);
  return out;
}

}  // namespace orvanta::content
