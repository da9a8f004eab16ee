// The zig-zag scenes' shared parts: data files, ball meshes, services and UI helpers.
//
// Sections: data - ball meshes - characters - services - UI helpers.
#include "scenes/zigzag_parts.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/root.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/render/mesh_renderer.h"
#include "zigzag/ads.h"
#include "zigzag/services.h"

namespace playbox::zigzag_scenes {

using nlohmann::json;
namespace mathf = engine::mathf;

namespace {

// --- data -----------------------------------------------------------------------------------

json readJson(const std::string& relative) {
  // Every failure path returns an empty object, so callers can look keys up with value() and get
  // their defaults without checking for errors.
  std::ifstream in(engine::assets::path(relative));
  if (!in) {
    engine::log("Zig-zag data: cannot read " + relative);
    return json::object();
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, malformed text gives a discarded value instead of throwing. A
  // valid file whose top level is an array or a number is refused as well, because value() throws
  // on anything that is not an object.
  json j = json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::log("Zig-zag data: " + relative + " is not a JSON object");
    return json::object();
  }
  return j;
}

// Accepts only a string of exactly seven characters starting with '#', so "#ffb3c7" becomes
// 0xffb3c7. Parsing must reach the end of the text: "#12g456" stops at 'g' and gives the fallback.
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

// The lambda initialises the static once, on the first call. Later calls return the same object
// without reading the file again.
const LaneData& laneData() {
  static LaneData data = [] {
    LaneData d;
    json j = readJson("data/zigzag_lane.json");
    // An entry that does not parse turns white instead of being dropped, so the other colours keep
    // their positions in the list.
    for (const json& c : j.value("groundColors", json::array()))
      d.groundColors.push_back(colourFrom(c, Color::white()));
    // Fewer than two colours, which includes a missing file, replaces the whole list: a single
    // colour from the file is discarded, not topped up.
    if (d.groundColors.size() < 2)
      d.groundColors = {Color::hex(0xf4f1ff), Color::hex(0xffb3c7), Color::hex(0xa8e6cf)};
    // A missing key arrives here as JSON null, which colourFrom turns into the default already
    // held in `d`.
    d.background = colourFrom(j.value("background", json()), d.background);
    d.limitTop = j.value("limitTop", d.limitTop);
    return d;
  }();
  return data;
}

// Read once like laneData. The returned list has at least one entry, whatever state the file is
// in.
const std::vector<CharacterData>& characterData() {
  static std::vector<CharacterData> list = [] {
    std::vector<CharacterData> out;
    json j = readJson("data/zigzag_characters.json");
    for (const json& c : j.value("characters", json::array())) {
      // The object test must come first, because value() below throws on entries that are not
      // objects.
      if (!c.is_object() || !c.contains("name")) continue;
      CharacterData d;
      d.name = c.value("name", "");
      d.title = c.value("title", d.name);
      d.style = c.value("style", "plain");
      d.price = std::max(0, c.value("price", 0));
      d.free = c.value("free", false);
      d.main = colourFrom(c.value("main", json()), d.main);
      // The colours fall back in a chain, second to main and third to second, so the order of
      // these lines matters. An entry that gives only "main" gets three equal colours.
      d.second = colourFrom(c.value("second", json()), d.main);
      d.third = colourFrom(c.value("third", json()), d.second);
      // contains() lets an empty name through, so it is dropped here. The name becomes part of the
      // mesh, material and object names in makeCharacter.
      if (!d.name.empty()) out.push_back(d);
    }
    if (out.empty()) {
      CharacterData plain;
      plain.name = "Classic";
      plain.title = "经典";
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

// Gathers loose triangles, each with three vertices of its own, so neighbours can have different
// normals and belong to different sub-meshes. A sub-mesh number must be below the count given to
// the constructor, since add() indexes with it unchecked.
class MeshBuilder {
 public:
  explicit MeshBuilder(int subMeshes) : triangles_(size_t(subMeshes)) {}
  /// A triangle facing away from `inside`; flat normals, or normals pointing away from
  /// `inside` at each corner.
  void add(Vec3 a, Vec3 b, Vec3 c, int sub, Vec3 inside, bool flat) {
    // The corner order passed in does not matter. If the normal points towards `inside`, b and c
    // are swapped, then the normal is computed again. With `inside` at the origin, (1,0,0),
    // (0,0,1), (0,1,0) has the cross product (-1,-1,-1), so it is swapped and ends up facing
    // outwards.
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
  void addTwoSided(Vec3 a, Vec3 b, Vec3 c, int sub) {
    // Placing `inside` one unit behind the triangle and then one unit in front makes add() emit
    // both windings. Each copy has its own vertices, so each side is lit with its own normal.
    Vec3 n = Vec3::cross(b - a, c - a).normalized();
    Vec3 mid = (a + b + c) / 3;
    add(a, b, c, sub, mid - n, true);
    add(a, b, c, sub, mid + n, true);
  }
  engine::MeshRef build(const std::string& name) {
    auto mesh = std::make_shared<engine::Mesh>(name);
    mesh->setVertices(vertices_);
    mesh->setNormals(normals_);
    // No texture coordinates are worked out. The zeros only keep this array as long as the vertex
    // array.
    mesh->setUv(std::vector<Vec2>(vertices_.size()));
    // The count is set before the triangles are assigned by index. A sub-mesh that received no
    // triangles still keeps its slot, so the later ones stay matched to their materials.
    mesh->setSubMeshCount(int(triangles_.size()));
    for (size_t i = 0; i < triangles_.size(); ++i) mesh->setTriangles(triangles_[i], int(i));
    mesh->recalculateBounds();
    return mesh;
  }

 private:
  std::vector<Vec3> vertices_, normals_;
  std::vector<std::vector<uint32_t>> triangles_;
};

using Classifier = std::function<int(Vec3 direction)>;

/// A smooth sphere whose triangles go to the sub-mesh the classifier names for their middle.
void addSphere(MeshBuilder& m, const Classifier& sub, int rings = 24, int segments = 48) {
  // Grid point (i, j): theta runs from the +y pole at i = 0 to the -y pole at i = rings, and phi
  // goes once round the y axis.
  auto at = [&](int i, int j) {
    float theta = mathf::kPi * float(i) / float(rings);
    float phi = 2 * mathf::kPi * float(j) / float(segments);
    return Vec3{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)} *
           kRadius;
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      // Each grid cell is split along its b-d diagonal. In the first ring a and d meet at the
      // pole, and in the last ring b and c do, so the triangle that would have no area is skipped.
      // The default size gives 24 * 48 * 2 - 96 = 2208 triangles.
      Vec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      if (i != 0) m.add(a, b, d, sub(((a + b + d) / 3).normalized()), {}, false);
      if (i != rings - 1) m.add(b, c, d, sub(((b + c + d) / 3).normalized()), {}, false);
    }
}

/// A faceted gem: an icosahedron split once, pushed onto the sphere, flat shaded.
void addGem(MeshBuilder& m) {
  // The golden ratio places the twelve corners of an icosahedron. They lie off the ball's surface
  // until each is normalised and scaled below.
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
    // Edge midpoints lie inside the sphere, so they are pushed out to its radius. Each of the 20
    // faces becomes four facets, 80 in all.
    Vec3 ab = ((a + b) / 2).normalized() * kRadius, bc = ((b + c) / 2).normalized() * kRadius,
         ca = ((c + a) / 2).normalized() * kRadius;
    // Light and dark facets side by side read as a cut stone.
    m.add(a, ab, ca, n % 2, {}, true);
    // On an even face the `a` corner and the centre facet take sub-mesh 0 and the other two
    // corners take 1; on an odd face it is reversed. Sub-mesh 2 stays empty for a gem.
    m.add(ab, b, bc, (n + 1) % 2, {}, true);
    m.add(ca, bc, c, (n + 1) % 2, {}, true);
    m.add(ab, bc, ca, n % 2, {}, true);
    ++n;
  }
}

/// A cone from a base circle around `axis` (at `baseDistance` from the centre) to a tip.
void addCone(MeshBuilder& m, Vec3 axis, float baseDistance, float tipDistance, float radius,
             int sub) {
  // `side` and `up` span the plane of the base circle. The axis must not be parallel to z, or the
  // first cross product is zero and the cone collapses.
  axis = axis.normalized();
  Vec3 side = Vec3::cross(axis, {0, 0, 1}).normalized();
  Vec3 up = Vec3::cross(side, axis).normalized();
  Vec3 base = axis * baseDistance, tip = axis * tipDistance;
  const int segments = 14;
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * mathf::kPi * float(i) / segments, a1 = 2 * mathf::kPi * float(i + 1) / segments;
    Vec3 p0 = base + (side * std::cos(a0) + up * std::sin(a0)) * radius;
    Vec3 p1 = base + (side * std::cos(a1) + up * std::sin(a1)) * radius;
    // Passing the base centre as `inside` turns the sides outwards. The base itself is left open,
    // so a caller has to sink it into another shape.
    m.add(tip, p0, p1, sub, base, true);
  }
}

// True within a cone around `centre`, where `cosine` is the cosine of its half-angle: 0.95 is
// about 18 degrees and 0.993 about 7. `d` must be a unit vector; `centre` may have any length but
// zero.
bool near(Vec3 d, Vec3 centre, float cosine) {
  return Vec3::dot(d, centre.normalized()) > cosine;
}

// The face looks back along -z, towards the cameras of both scenes.
int faceClassifier(Vec3 d, bool cat) {
  // Returns the sub-mesh for a direction: 1 for eyes and mouth, 2 for nose or cheeks, 0 for the
  // rest. The first match wins.
  for (float side : {-1.0f, 1.0f})
    if (near(d, {side * 0.36f, 0.22f, -1}, 0.982f)) return 1;  // eyes
  if (cat && near(d, {0, -0.05f, -1}, 0.993f)) return 2;       // nose
  float mouthY = cat ? -0.28f : -0.3f;
  if (d.z < -0.7f && std::fabs(d.x) < 0.3f) {
    // The mouth is a parabola. Without the cat option it lies at y = -0.345 in the middle and
    // rises to -0.3 at |x| = 0.3, with a band of 0.045 to either side. The z test above keeps it
    // on the front of the ball.
    float curve = mouthY - 0.5f * (0.09f - d.x * d.x);  // a smile
    if (std::fabs(d.y - curve) < 0.045f) return 1;
  }
  if (!cat)
    for (float side : {-1.0f, 1.0f})
      if (near(d, {side * 0.62f, -0.12f, -0.8f}, 0.988f)) return 2;  // cheeks
  return 0;
}

}  // namespace

// The style picks a shape and how its triangles are shared among the sub-meshes. The colours come
// only from the materials, and the returned prefab builds a ball object each time it is run.
zigzag::Character makeCharacter(const CharacterData& data) {
  const std::string& s = data.style;
  std::vector<Color> colours = {data.main, data.second, data.third};
  // Always three sub-meshes, even for styles that fill fewer, to match the three materials added
  // below.
  MeshBuilder m(3);
  if (s == "striped") {
    // Bands of three rings each, so every stripe edge follows the mesh's own rings.
    addSphere(m, [](Vec3 d) {
      // Turns the angle from the top into a ring number of the default 24-ring sphere, so the 24
      // here must follow addSphere's default. For y = 0.8 the angle is about 36.9 degrees, ring 4,
      // stripe 1. The clamp keeps rounding from pushing acos out of its domain.
      float ring = std::acos(mathf::clamp(d.y, -1.0f, 1.0f)) / (mathf::kPi / 24);
      return (int(ring) / 3) % 2;
    });
  } else if (s == "faceted") {
    addGem(m);
  } else if (s == "face") {
    // The finer grid is for the small features: 64 rings are 2.8 degrees apart instead of 7.5,
    // while a cheek spans only about 18.
    addSphere(
        m, [](Vec3 d) { return faceClassifier(d, false); }, 64, 128);
  } else if (s == "cat") {
    addSphere(
        m, [](Vec3 d) { return faceClassifier(d, true); }, 64, 128);
    // The ears take the main colour. The rim of each open base is about 0.4 from the centre,
    // inside the 0.5 ball, so the opening stays hidden; the tips reach 0.7.
    for (float side : {-1.0f, 1.0f})
      addCone(m, {side * 0.55f, 0.85f, 0.05f}, 0.36f, 0.7f, 0.17f, 0);
  } else if (s == "beach") {
    addSphere(m, [](Vec3 d) {
      if (std::fabs(d.y) > 0.93f) return 0;
      // atan2 gives -pi to pi, so negative angles are moved up by a full turn before dividing into
      // six sectors. Three colours over six sectors put the same colour on opposite sides: 200
      // degrees is sector 3, colour 0, like sector 0.
      float a = std::atan2(d.z, d.x);
      if (a < 0) a += 2 * mathf::kPi;
      return int(a / (2 * mathf::kPi) * 6) % 3;  // whole segments of the mesh: clean edges
    });
  } else if (s == "halves") {
    // The border between the halves is a wave of height 0.08 around the equator.
    addSphere(m, [](Vec3 d) { return d.y > 0.08f * std::sin(d.x * 9) ? 0 : 1; });
  } else if (s == "dots") {
    // The icosahedron's corners are evenly spread, about 63 degrees apart, so dots of 18 degrees
    // radius do not touch.
    const float t = (1 + std::sqrt(5.0f)) / 2;
    std::vector<Vec3> spots = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                               {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                               {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    addSphere(
        m,
        [spots](Vec3 d) {
          for (Vec3 p : spots)
            if (near(d, p, 0.95f)) return 1;
          return 0;
        },
        48, 96);
  } else if (s == "planet") {
    addSphere(m, [](Vec3 d) {
      // Rings 8 and 9 cover 60 to 75 degrees from the top, a band above the equator. As with the
      // stripes, the 24 matches addSphere's default ring count.
      int ring = int(std::acos(mathf::clamp(d.y, -1.0f, 1.0f)) / (mathf::kPi / 24));
      return ring == 8 || ring == 9 ? 1 : 0;
    });
    // A tilted ring around it.
    const int segments = 48;
    float tilt = 18 * mathf::kDeg2Rad;
    // A point of a flat circle in the xz plane, turned by the tilt around the x axis.
    auto ring = [&](float r, float a) {
      Vec3 p{std::cos(a) * r, 0, std::sin(a) * r};
      return Vec3{p.x, p.y * std::cos(tilt) - p.z * std::sin(tilt),
                  p.y * std::sin(tilt) + p.z * std::cos(tilt)};
    };
    for (int i = 0; i < segments; ++i) {
      float a0 = 2 * mathf::kPi * float(i) / segments,
            a1 = 2 * mathf::kPi * float(i + 1) / segments;
      // The inner edge at 0.64 leaves a gap of 0.14 around the ball. The band is flat and can be
      // seen from above and below, hence the two-sided triangles.
      Vec3 i0 = ring(0.64f, a0), i1 = ring(0.64f, a1), o0 = ring(0.92f, a0), o1 = ring(0.92f, a1);
      m.addTwoSided(i0, o0, o1, 2);
      m.addTwoSided(i0, o1, i1, 2);
    }
  } else {
    // "plain", the default style, and any unknown style end here, with everything in the main
    // colour.
    addSphere(m, [](Vec3) { return 0; });
  }
  zigzag::Character c;
  c.mesh = m.build("Ball_" + data.name);
  // Material i colours sub-mesh i, so the order main, second, third must agree with the numbers
  // the classifiers return.
  for (size_t i = 0; i < colours.size(); ++i)
    c.materials.push_back(engine::Material::make(colours[i], data.name + "_" + std::to_string(i)));
  // The prefab's lambda outlives this call, so it captures copies of the handles and of `data`
  // rather than references. Every ball it creates uses the same mesh and materials.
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
                info->displayName = d.title;
                return o;
              }};
  return c;
}

// A box centred on the origin, with `size` as its full edge lengths.
engine::MeshRef boxMesh(Vec3 size) {
  MeshBuilder m(1);
  Vec3 h = size / 2;
  // The bits of `i` choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is therefore
  // (+x, -y, +z).
  auto corner = [&](int i) {
    return Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
  };
  // The corners of each face are listed in order round its edge, so the split along f[0]-f[2]
  // gives two triangles that do not overlap. Their direction does not matter, because add() turns
  // them away from the centre.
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
  // Clip names are relative to the zig-zag sounds: "coin" asks for "zigzag/coin".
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
  // The registry keeps the order of the data file. Only meshes, materials and prefabs are made
  // here; a ball object appears when its prefab is run.
  for (const CharacterData& d : characterData()) registry->characters.push_back(makeCharacter(d));
}

// --- UI helpers -----------------------------------------------------------------------------

namespace {
// Wraps a click handler so that the button sound is requested before the action runs. An empty
// handler is allowed and gives a button that only clicks.
std::function<void()> withSound(std::function<void()> onClick) {
  return [onClick = std::move(onClick)] {
    TarvikGames::playSound(&TarvikGames::SoundManager::button);
    if (onClick) onClick();
  };
}
}  // namespace

// A square button without text. The icon takes 56 percent of its side and is no raycast target, so
// it does not catch clicks meant for the button beneath.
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

// Returns the number's label, which starts at "0". The pill does not read the balance, so the
// caller has to write it and keep it up to date.
eui::Text* walletPill(Object* parent, Vec2 anchor, Vec2 position) {
  Object* pill = &build::panel(parent, "Wallet", anchor, position, {340, 100},
                               Color(0.16f, 0.12f, 0.4f, 0.32f))
                      ->object();
  build::image(pill, "Coin", "coin", {0, 0.5f}, {50, 0}, {76, 76})->setRaycastTarget(false);
  // Room for five digits beside the coin.
  eui::Text* t =
      build::label(pill, "Coins", "0", 56, Color::white(), true, {0, 0.5f}, {145, 0}, {180, 80});
  // Left alignment keeps the first digit in place beside the coin as the number grows, and
  // equal-width digits stop it from shifting while it counts.
  t->setAlignment(eui::Text::Anchor::MiddleLeft);
  t->setTabularDigits(true);
  return t;
}

}  // namespace playbox::zigzag_scenes
