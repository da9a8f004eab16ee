// The zig-zag scenes' shared parts: data files, ball meshes, services and UI helpers.
//
// Sections: data - ball meshes - characters - services - UI helpers.
#include "zigzag/scenes/zigzag_parts.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/root.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/render/mesh_renderer.h"
#include "engine/strings/strings.h"
#include "zigzag/ads.h"
#include "zigzag/services.h"

namespace playbox::zigzag_scenes {

using nlohmann::json;
namespace mathf = engine::mathf;

namespace {

// --- data -----------------------------------------------------------------------------------

json readJson(const std::string& relative) {
  std::ifstream in(engine::assets::path(relative));
  if (!in) {
    engine::log("Zig-zag data: cannot read " + relative);
    return json::object();
  }
  std::stringstream text;
  text << in.rdbuf();
  json j = json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::log("Zig-zag data: " + relative + " is not a JSON object");
    return json::object();
  }
  return j;
}

Color colourFrom(const json& j, Color fallback) {
  if (!j.is_string()) return fallback;
  std::string s = j.get<std::string>();
  if (s.size() != 7 || s[0] != '#') return fallback;
  char* end = nullptr;
  unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
  if (!end || *end) return fallback;
  return Color::hex(unsigned(v));
}

}  // namespace

const LaneData& laneData() {
  static LaneData data = [] {
    LaneData d;
    json j = readJson("data/zigzag_lane.json");
    for (const json& c : j.value("groundColors", json::array()))
      d.groundColors.push_back(colourFrom(c, Color::white()));
    if (d.groundColors.size() < 2)
      d.groundColors = {Color::hex(0xf4f1ff), Color::hex(0xffb3c7), Color::hex(0xa8e6cf)};
    d.background = colourFrom(j.value("background", json()), d.background);
    d.limitTop = j.value("limitTop", d.limitTop);
    return d;
  }();
  return data;
}

const std::vector<CharacterData>& characterData() {
  static std::vector<CharacterData> list = [] {
    std::vector<CharacterData> out;
    json j = readJson("data/zigzag_characters.json");
    for (const json& c : j.value("characters", json::array())) {
      if (!c.is_object() || !c.contains("name")) continue;
      CharacterData d;
      d.name = c.value("name", "");
      d.title = c.value("title", d.name);
      d.style = c.value("style", "plain");
      d.price = std::max(0, c.value("price", 0));
      d.free = c.value("free", false);
      d.main = colourFrom(c.value("main", json()), d.main);
      d.second = colourFrom(c.value("second", json()), d.main);
      d.third = colourFrom(c.value("third", json()), d.second);
      if (!d.name.empty()) out.push_back(d);
    }
    if (out.empty()) {
      CharacterData plain;
      plain.name = "Classic";
      plain.title = "zigzag.character.Classic";
      plain.free = true;
      out.push_back(plain);
    }
    return out;
  }();
  return list;
}

// --- ball meshes ----------------------------------------------------------------------------

namespace {

constexpr float kRadius = 0.5f;

class MeshBuilder {
 public:
  explicit MeshBuilder(int subMeshes) : triangles_(size_t(subMeshes)) {}
  /// A triangle facing away from `inside`; flat normals, or normals pointing away from
  /// `inside` at each corner.
  void add(Vec3 a, Vec3 b, Vec3 c, int sub, Vec3 inside, bool flat) {
    Vec3 n = Vec3::cross(b - a, c - a);
    Vec3 mid = (a + b + c) / 3;
    if (Vec3::dot(n, mid - inside) < 0) std::swap(b, c);
    n = Vec3::cross(b - a, c - a).normalized();
    for (Vec3 p : {a, b, c}) {
      triangles_[size_t(sub)].push_back(uint32_t(vertices_.size()));
      vertices_.push_back(p);
      normals_.push_back(flat ? n : (p - inside).normalized());
    }
  }
  /// Both faces of a thin part.
  /// Both faces of a thin part, a hair apart so that each side shows its own.
  void addTwoSided(Vec3 a, Vec3 b, Vec3 c, int sub) {
    Vec3 n = Vec3::cross(b - a, c - a).normalized() * 0.002f;
    Vec3 mid = (a + b + c) / 3;
    add(a + n, b + n, c + n, sub, mid - n, true);
    add(a - n, b - n, c - n, sub, mid + n, true);
  }
  engine::MeshRef build(const std::string& name) {
    auto mesh = std::make_shared<engine::Mesh>(name);
    mesh->setVertices(vertices_);
    mesh->setNormals(normals_);
    mesh->setUv(std::vector<Vec2>(vertices_.size()));
    mesh->setSubMeshCount(int(triangles_.size()));
    for (size_t i = 0; i < triangles_.size(); ++i) mesh->setTriangles(triangles_[i], int(i));
    mesh->recalculateBounds();
    return mesh;
  }

 private:
  std::vector<Vec3> vertices_, normals_;
  std::vector<std::vector<uint32_t>> triangles_;
};

/// The sub-mesh of a sphere triangle, from the direction of its middle and its ring (0 at the
/// top).
using Classifier = std::function<int(Vec3 direction, int ring)>;
/// Moves the vertices of a ring up or down the sphere (radians) at an angle around it.
using RingBend = std::function<float(int ring, float around)>;

/// A smooth sphere whose triangles go to the sub-mesh the classifier names.
void addSphere(MeshBuilder& m, const Classifier& sub, int rings = 24, int segments = 48,
               const RingBend& bend = {}) {
  auto at = [&](int i, int j) {
    float phi = 2 * mathf::kPi * float(j) / float(segments);
    float theta = mathf::kPi * float(i) / float(rings) + (bend ? bend(i, phi) : 0);
    return Vec3{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)} *
           kRadius;
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      Vec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      if (i != 0) m.add(a, b, d, sub(((a + b + d) / 3).normalized(), i), {}, false);
      if (i != rings - 1) m.add(b, c, d, sub(((b + c + d) / 3).normalized(), i), {}, false);
    }
}

/// A faceted gem: an icosahedron split once, pushed onto the sphere, flat shaded.
void addGem(MeshBuilder& m) {
  const float t = (1 + std::sqrt(5.0f)) / 2;
  std::vector<Vec3> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  const int f[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                        {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                        {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                        {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  int n = 0;
  for (const auto& tri : f) {
    Vec3 a = v[size_t(tri[0])].normalized() * kRadius, b = v[size_t(tri[1])].normalized() * kRadius,
         c = v[size_t(tri[2])].normalized() * kRadius;
    Vec3 ab = ((a + b) / 2).normalized() * kRadius, bc = ((b + c) / 2).normalized() * kRadius,
         ca = ((c + a) / 2).normalized() * kRadius;
    // Light and dark facets side by side read as a cut stone.
    m.add(a, ab, ca, n % 2, {}, true);
    m.add(ab, b, bc, (n + 1) % 2, {}, true);
    m.add(ca, bc, c, (n + 1) % 2, {}, true);
    m.add(ab, bc, ca, n % 2, {}, true);
    ++n;
  }
}

// --- face features --------------------------------------------------------------------------
// Eyes, mouths, cheeks, noses and whiskers are small meshes of their own, laid just over the
// ball, so their outlines are as smooth as they are drawn. They are drawn in the face's plane:
// x right and y up as the camera sees the face, (0, 0) its middle, units of the ball's radius
// (so about radians); a point goes onto the ball along its line from the ball's centre.

// The face looks back along -z, towards the cameras of both scenes.
constexpr Vec3 kFace{0, 0, -1};

/// A point of a plane touching the ball at `towards`, laid onto the ball (x to the right and y
/// up as seen from outside; not at the poles).
Vec3 onBall(Vec2 p, float lift, Vec3 towards = kFace) {
  const Vec3 n = towards.normalized();
  const Vec3 right = Vec3::cross(n, {0, 1, 0}).normalized();
  const Vec3 up = Vec3::cross(right, n);
  return (n + right * p.x + up * p.y).normalized() * (kRadius + lift);
}

/// A closed convex outline, filled in rings from its middle so it follows the ball's curve.
void layShape(MeshBuilder& m, const std::vector<Vec2>& outline, float lift, int sub,
              Vec3 towards = kFace, int rings = 3) {
  Vec2 centre;
  for (Vec2 p : outline) centre += p;
  centre = centre / float(outline.size());
  auto at = [&](size_t i, int ring) {
    return onBall(centre + (outline[i % outline.size()] - centre) * (float(ring) / float(rings)),
                  lift, towards);
  };
  for (int r = 1; r <= rings; ++r)
    for (size_t i = 0; i < outline.size(); ++i) {
      if (r == 1) {
        m.add(at(i, 0), at(i, 1), at(i + 1, 1), sub, {}, false);
        continue;
      }
      m.add(at(i, r - 1), at(i, r), at(i + 1, r), sub, {}, false);
      m.add(at(i, r - 1), at(i + 1, r), at(i + 1, r - 1), sub, {}, false);
    }
}

std::vector<Vec2> ellipse(Vec2 centre, float rx, float ry, int segments = 40) {
  std::vector<Vec2> out;
  for (int i = 0; i < segments; ++i) {
    float a = 2 * mathf::kPi * float(i) / float(segments);
    out.push_back(centre + Vec2{std::cos(a) * rx, std::sin(a) * ry});
  }
  return out;
}

/// A convex polygon (corners counter-clockwise) with each corner rounded off.
std::vector<Vec2> rounded(const std::vector<Vec2>& corners, float radius, int perCorner = 8) {
  std::vector<Vec2> out;
  const size_t n = corners.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 prev = corners[(i + n - 1) % n], c = corners[i], next = corners[(i + 1) % n];
    Vec2 a = (prev - c) / (prev - c).length(), b = (next - c) / (next - c).length();
    float half = std::acos(mathf::clamp(a.x * b.x + a.y * b.y, -1.0f, 1.0f)) / 2;
    Vec2 bisector = (a + b) / (a + b).length();
    Vec2 arcCentre = c + bisector * (radius / std::sin(half));
    // From the tangent point on the edge in to the one on the edge out.
    Vec2 from = c + a * (radius / std::tan(half)) - arcCentre;
    Vec2 to = c + b * (radius / std::tan(half)) - arcCentre;
    float a0 = std::atan2(from.y, from.x), a1 = std::atan2(to.y, to.x);
    while (a1 < a0) a1 += 2 * mathf::kPi;
    for (int k = 0; k <= perCorner; ++k) {
      float t = a0 + (a1 - a0) * float(k) / float(perCorner);
      out.push_back(arcCentre + Vec2{std::cos(t), std::sin(t)} * radius);
    }
  }
  return out;
}

/// A stroke of `width` along a path, with round ends.
void layStroke(MeshBuilder& m, const std::vector<Vec2>& path, float width, float lift, int sub) {
  const float h = width / 2;
  const size_t n = path.size();
  std::vector<Vec2> left, right;
  for (size_t i = 0; i < n; ++i) {
    Vec2 d = path[std::min(i + 1, n - 1)] - path[i == 0 ? 0 : i - 1];
    d = d / d.length();
    Vec2 side{-d.y, d.x};
    left.push_back(path[i] + side * h);
    right.push_back(path[i] - side * h);
  }
  // Each piece in four, around the path itself, so the end caps meet it edge to edge.
  for (size_t i = 0; i + 1 < n; ++i) {
    Vec3 p0 = onBall(path[i], lift), p1 = onBall(path[i + 1], lift);
    m.add(p0, onBall(right[i], lift), onBall(right[i + 1], lift), sub, {}, false);
    m.add(p0, onBall(right[i + 1], lift), p1, sub, {}, false);
    m.add(p0, p1, onBall(left[i + 1], lift), sub, {}, false);
    m.add(p0, onBall(left[i + 1], lift), onBall(left[i], lift), sub, {}, false);
  }
  // Half discs over each end, from one side of the stroke round to the other.
  const int segments = 10;
  for (bool start : {true, false}) {
    size_t i = start ? 0 : n - 1;
    Vec2 from = (start ? right[i] : left[i]) - path[i];
    Vec2 ahead = start ? path[0] - path[1] : path[n - 1] - path[n - 2];
    ahead = ahead / ahead.length() * h;
    Vec2 previous = start ? right[i] : left[i];
    for (int k = 1; k <= segments; ++k) {
      float a = mathf::kPi * float(k) / float(segments);
      Vec2 next = k == segments ? (start ? left[i] : right[i])
                                : path[i] + from * std::cos(a) + ahead * std::sin(a);
      m.add(onBall(path[i], lift), onBall(previous, lift), onBall(next, lift), sub, {}, false);
      previous = next;
    }
  }
}

/// Points along an arc of a circle, angles in degrees counter-clockwise from +x.
std::vector<Vec2> arc(Vec2 centre, float radius, float fromDegrees, float toDegrees,
                      int steps = 24) {
  std::vector<Vec2> out;
  for (int i = 0; i <= steps; ++i) {
    float a = (fromDegrees + (toDegrees - fromDegrees) * float(i) / float(steps)) * mathf::kDeg2Rad;
    out.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
  }
  return out;
}

// Sub-meshes of the face characters: the ball, dark features, pink features, highlights.
constexpr int kBall = 0, kDark = 1, kPink = 2, kShine = 3;
constexpr float kFeatureLift = 0.006f, kShineLift = 0.01f;

/// Two eyes with a glint in each.
void layEyes(MeshBuilder& m, float x, float y, float rx, float ry) {
  for (float side : {-1.0f, 1.0f}) {
    Vec2 eye{side * x, y};
    layShape(m, ellipse(eye, rx, ry), kFeatureLift, kDark);
    layShape(m, ellipse(eye + Vec2{rx * 0.3f, ry * 0.4f}, rx * 0.34f, rx * 0.34f, 20), kShineLift,
             kShine);
  }
}

void smileyFace(MeshBuilder& m) {
  layEyes(m, 0.2f, 0.2f, 0.078f, 0.12f);
  layStroke(m, arc({0, 0.16f}, 0.32f, 232, 308), 0.06f, kFeatureLift, kDark);
  for (float side : {-1.0f, 1.0f})
    layShape(m, ellipse({side * 0.37f, 0.0f}, 0.085f, 0.055f), kFeatureLift, kPink);
}

/// A cat's ear standing out of the top of the ball: a flat rounded triangle, thinner towards
/// its tip and leaning out a little, with a pink inside facing forward.
void addCatEar(MeshBuilder& m, float side) {
  const Vec3 up = Vec3{side * 0.5f, 0.86f, -0.04f}.normalized();
  const Vec3 face{0, 0, -1};
  const Vec3 forward = (face - up * Vec3::dot(face, up)).normalized();
  Vec3 out = Vec3::cross(forward, up).normalized();
  if (out.x * side < 0) out = out * -1.0f;
  // The base sits deep enough in the ball that no gap shows under the leaning ear.
  const float halfBase = 0.18f, height = 0.26f, sunk = -0.15f;
  const float lean = 10 * mathf::kDeg2Rad;
  const Vec3 base = up * kRadius;
  // (x, y) in the ear's own plane, y up from the ball's surface; front is +1 or -1.
  auto at = [&](Vec2 p, float front, float extra) {
    float f = mathf::clamp01((p.y - sunk) / (height - sunk));
    float thick = 0.1f + (0.03f - 0.1f) * f;
    float x = p.x * std::cos(lean) + p.y * std::sin(lean);
    float y = -p.x * std::sin(lean) + p.y * std::cos(lean);
    return base + out * x + up * y + forward * (front * (thick / 2 + extra));
  };
  std::vector<Vec2> outline = rounded({{-halfBase, sunk}, {halfBase, sunk}, {0, height}}, 0.05f);
  const Vec3 middle = at({0, height * 0.3f}, 0, 0);
  const Vec2 root{0, sunk};
  const size_t n = outline.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = outline[i], b = outline[(i + 1) % n];
    m.add(at(root, 1, 0), at(a, 1, 0), at(b, 1, 0), kBall, middle - forward, true);
    m.add(at(root, -1, 0), at(a, -1, 0), at(b, -1, 0), kBall, middle + forward, true);
    m.add(at(a, 1, 0), at(b, 1, 0), at(b, -1, 0), kBall, middle, true);
    m.add(at(a, 1, 0), at(b, -1, 0), at(a, -1, 0), kBall, middle, true);
  }
  std::vector<Vec2> inner =
      rounded({{-halfBase * 0.58f, 0.02f}, {halfBase * 0.58f, 0.02f}, {0, height * 0.76f}}, 0.035f);
  Vec2 centre;
  for (Vec2 p : inner) centre += p;
  centre = centre / float(inner.size());
  for (size_t i = 0; i < inner.size(); ++i)
    m.add(at(centre, 1, 0.004f), at(inner[i], 1, 0.004f),
          at(inner[(i + 1) % inner.size()], 1, 0.004f), kPink, middle, true);
}

void catFace(MeshBuilder& m) {
  layEyes(m, 0.2f, 0.12f, 0.068f, 0.098f);
  // A small pink nose, the mouth below it as two curls, whiskers either side.
  layShape(m, rounded({{-0.045f, -0.015f}, {0, -0.07f}, {0.045f, -0.015f}}, 0.014f), kFeatureLift,
           kPink);
  layStroke(m, {{0, -0.062f}, {0, -0.086f}}, 0.018f, kFeatureLift, kDark);
  for (float side : {-1.0f, 1.0f}) {
    layStroke(m, arc({side * 0.038f, -0.09f}, 0.035f, side > 0 ? 180 : 0, side > 0 ? 360 : -180),
              0.018f, kFeatureLift, kDark);
    const Vec2 whiskers[3][2] = {{{0.25f, -0.02f}, {0.43f, 0.01f}},
                                 {{0.26f, -0.06f}, {0.44f, -0.065f}},
                                 {{0.25f, -0.1f}, {0.42f, -0.14f}}};
    for (const auto& w : whiskers) {
      std::vector<Vec2> line;
      for (int k = 0; k <= 8; ++k) {
        Vec2 p = w[0] + (w[1] - w[0]) * (float(k) / 8);
        line.push_back({side * p.x, p.y});
      }
      layStroke(m, line, 0.014f, kFeatureLift, kDark);
    }
    addCatEar(m, side);
  }
}

}  // namespace

zigzag::Character makeCharacter(const CharacterData& data) {
  const std::string& s = data.style;
  std::vector<Color> colours = {data.main, data.second, data.third};
  // Faces also carry the glints in their eyes.
  if (s == "face" || s == "cat") colours.push_back(Color::white());
  MeshBuilder m(int(colours.size()));
  if (s == "striped") {
    // Bands of three rings each, so every stripe edge follows the mesh's own rings.
    addSphere(m, [](Vec3, int ring) { return (ring / 3) % 2; });
  } else if (s == "faceted") {
    addGem(m);
  } else if (s == "face" || s == "cat") {
    addSphere(m, [](Vec3, int) { return kBall; });
    if (s == "face")
      smileyFace(m);
    else
      catFace(m);
  } else if (s == "beach") {
    addSphere(m, [](Vec3 d, int) {
      if (std::fabs(d.y) > 0.93f) return 0;
      float a = std::atan2(d.z, d.x);
      if (a < 0) a += 2 * mathf::kPi;
      return int(a / (2 * mathf::kPi) * 6) % 3;  // whole segments of the mesh: clean edges
    });
  } else if (s == "halves") {
    // The seam is the middle ring itself, bent into a wave, so its edge is clean.
    addSphere(
        m, [](Vec3, int ring) { return ring < 12 ? 0 : 1; }, 24, 96,
        [](int ring, float around) { return ring == 12 ? 0.08f * std::sin(6 * around) : 0.0f; });
  } else if (s == "dots") {
    const float t = (1 + std::sqrt(5.0f)) / 2;
    std::vector<Vec3> spots = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                               {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                               {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    addSphere(m, [](Vec3, int) { return 0; });
    // Round spots of their own over the ball, 18 degrees across each way.
    for (Vec3 p : spots) layShape(m, ellipse({0, 0}, 0.325f, 0.325f, 56), kFeatureLift, 1, p, 6);
  } else if (s == "planet") {
    addSphere(m, [](Vec3, int ring) { return ring == 8 || ring == 9 ? 1 : 0; });
    // A tilted ring around it.
    const int segments = 48;
    float tilt = -18 * mathf::kDeg2Rad;  // its lit top faces the cameras above
    auto ring = [&](float r, float a) {
      Vec3 p{std::cos(a) * r, 0, std::sin(a) * r};
      return Vec3{p.x, p.y * std::cos(tilt) - p.z * std::sin(tilt),
                  p.y * std::sin(tilt) + p.z * std::cos(tilt)};
    };
    for (int i = 0; i < segments; ++i) {
      float a0 = 2 * mathf::kPi * float(i) / segments,
            a1 = 2 * mathf::kPi * float(i + 1) / segments;
      Vec3 i0 = ring(0.64f, a0), i1 = ring(0.64f, a1), o0 = ring(0.92f, a0), o1 = ring(0.92f, a1);
      m.addTwoSided(i0, o0, o1, 2);
      m.addTwoSided(i0, o1, i1, 2);
    }
  } else {
    addSphere(m, [](Vec3, int) { return 0; });
  }
  zigzag::Character c;
  c.mesh = m.build("Ball_" + data.name);
  for (size_t i = 0; i < colours.size(); ++i)
    c.materials.push_back(engine::Material::make(colours[i], data.name + "_" + std::to_string(i)));
  engine::MeshRef mesh = c.mesh;
  std::vector<engine::MaterialRef> materials = c.materials;
  CharacterData d = data;
  c.prefab = {"Character_" + data.name, [mesh, materials, d] {
                Object* o = engine::world().createObject("Character_" + d.name);
                o->addComponent<engine::MeshFilter>()->setSharedMesh(mesh);
                o->addComponent<engine::MeshRenderer>()->setSharedMaterials(materials);
                auto* info = o->addComponent<zigzag::CharacterInfo>();
                info->characterName = d.name;
                info->characterPrice = d.price;
                info->isFree = d.free;
                info->displayName = engine::tr(d.title);
                return o;
              }};
  return c;
}

engine::MeshRef boxMesh(Vec3 size) {
  MeshBuilder m(1);
  Vec3 h = size / 2;
  auto corner = [&](int i) {
    return Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
  };
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    m.add(corner(f[0]), corner(f[1]), corner(f[2]), 0, {}, true);
    m.add(corner(f[0]), corner(f[2]), corner(f[3]), 0, {}, true);
  }
  return m.build("Box");
}

// --- services -------------------------------------------------------------------------------

void buildServices() {
  using namespace TarvikGames;
  Object* score = engine::world().createObject("ScoreManager");
  score->addComponent<ScoreManager>();
  Object* coins = engine::world().createObject("CoinManager");
  coins->addComponent<CoinManager>();

  Object* sound = engine::world().createObject("SoundManager");
  auto* source = sound->addComponent<engine::AudioSource>();
  source->setPlayOnAwake(false);
  auto* sounds = sound->addComponent<SoundManager>();
  sounds->audioSource = source;
  auto clip = [](const char* name) { return engine::audio::clip(std::string("zigzag/") + name); };
  sounds->button.clip = clip("button");
  sounds->coin.clip = clip("coin");
  sounds->hitGround.clip = clip("hit_ground");
  sounds->hitCenterPoint.clip = clip("hit_center_point");
  sounds->fallDown.clip = clip("fall_down");
  sounds->explode.clip = clip("explode");
  sounds->rewarded.clip = clip("rewarded");
  sounds->unlock.clip = clip("unlock");
  sounds->tick.clip = clip("tick");

  engine::world().createObject("DailyRewardManager")->addComponent<DailyRewardManager>();
  Object* ads = engine::world().createObject("AdManager");
  auto* ad = ads->addComponent<AdManager>();
  ad->listShowInterstitialAdConfig = {ShowAdConfig{}};
  engine::world().createObject("FacebookManager")->addComponent<FacebookManager>();
  engine::world().createObject("ShareManager")->addComponent<ShareManager>();

  Object* reg = engine::world().createObject("JCharacterManager");
  auto* registry = reg->addComponent<zigzag::JCharacterManager>();
  for (const CharacterData& d : characterData()) registry->characters.push_back(makeCharacter(d));
}

// --- UI helpers -----------------------------------------------------------------------------

namespace {
std::function<void()> withSound(std::function<void()> onClick) {
  return [onClick = std::move(onClick)] {
    TarvikGames::playSound(&TarvikGames::SoundManager::button);
    if (onClick) onClick();
  };
}
}  // namespace

eui::Button* iconButton(Object* parent, const std::string& name, const std::string& icon,
                        Vec2 anchor, Vec2 position, float size, Color face, Color edge,
                        std::function<void()> onClick) {
  eui::Button* b = build::button(parent, name, "", anchor, position, {size, size},
                                 withSound(std::move(onClick)), {face, edge, kInk, 48});
  // No icon named: the caller puts its own faces on (a plain image would hide them).
  if (!icon.empty())
    build::image(build::face(b), "Icon", icon, {0.5f, 0.5f}, {0, 0}, {size * 0.56f, size * 0.56f})
        ->setRaycastTarget(false);
  return b;
}

eui::Button* textButton(Object* parent, const std::string& name, const std::string& text,
                        Vec2 anchor, Vec2 position, Vec2 size, Color face, Color edge, Color ink,
                        float fontSize, std::function<void()> onClick) {
  return build::button(parent, name, text, anchor, position, size, withSound(std::move(onClick)),
                       {face, edge, ink, fontSize});
}

eui::Text* walletPill(Object* parent, Vec2 anchor, Vec2 position) {
  Object* pill = &build::panel(parent, "Wallet", anchor, position, {340, 100},
                               Color(0.16f, 0.12f, 0.4f, 0.32f))
                      ->object();
  build::image(pill, "Coin", "coin", {0, 0.5f}, {50, 0}, {76, 76})->setRaycastTarget(false);
  // Room for five digits beside the coin.
  eui::Text* t = build::label(pill, {.name = "Coins",
                                     .text = "0",
                                     .size = 56,
                                     .bold = true,
                                     .anchor = {0, 0.5f},
                                     .position = {145, 0},
                                     .box = {180, 80},
                                     .align = engine::text::Anchor::MiddleLeft});
  t->setTabularDigits(true);
  return t;
}

}  // namespace playbox::zigzag_scenes
