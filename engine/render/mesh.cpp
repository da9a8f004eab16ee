// Mesh data and the built-in shapes.
#include "engine/render/mesh.h"

#include <array>
#include <atomic>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/math/mathf.h"

namespace engine {
namespace {

// Holds mesh data behind checked setters and builds the stock shapes. A shape function fills a
// Builder through box faces, discs or rings swept about the y axis, and finish moves the lists
// into a new Mesh. The setters check their input against the vertices already stored, so vertices
// must go in first. An accepted change raises the mesh's version, while ids come from one atomic
// counter that starts at 1.
std::atomic<uint64_t> nextMeshId{1};

// One slot per Primitive value, indexed by the enum's number and filled on first request; a sixth
// primitive needs a larger array.
Static<std::array<MeshRef, 5>> primitives;

// Accumulates a shape: quads and fans are added with their front faces outward.
struct Builder {
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;

  uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return uint32_t(positions.size() - 1);
  }
  // Corners as seen from outside: bottom-left, top-left, top-right, bottom-right.
  void quad(uint32_t bl, uint32_t tl, uint32_t tr, uint32_t br) {
    // Both triangles share the diagonal from bl to tr and run clockwise seen from outside, so
    // culling treats the two halves alike.
    indices.insert(indices.end(), {bl, tl, tr, bl, tr, br});
  }
  void triangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }

  MeshRef finish(const char* name) {
    auto mesh = std::make_shared<Mesh>(name);
    mesh->setVertices(std::move(positions));
    mesh->setNormals(std::move(normals));
    mesh->setUv(std::move(uvs));
    mesh->setTriangles(std::move(indices));
    return mesh;
  }
};

// A face of a box: outward normal n, "up" v on the face, half size h.
void boxFace(Builder& b, Vec3 centre, Vec3 n, Vec3 v, float h) {
  // For the face towards -z, n = (0, 0, -1) and v = (0, 1, 0) give u = (1, 0, 0), so +x is on the
  // right. The order of the operands matters: swapping them mirrors the face and turns its winding
  // inward.
  Vec3 u = Vec3::cross(n, v);  // "right" seen from outside
  uint32_t bl = b.vertex(centre + (-u - v) * h, n, {0, 0});
  uint32_t tl = b.vertex(centre + (-u + v) * h, n, {0, 1});
  uint32_t tr = b.vertex(centre + (u + v) * h, n, {1, 1});
  uint32_t br = b.vertex(centre + (u - v) * h, n, {1, 0});
  b.quad(bl, tl, tr, br);
}

// One ring of a shape turned about the y axis: its radius, height, the normal's radial and
// vertical components, and its texture row.
struct Ring {
  float radius, y, normalRadial, normalY, v;
};

// Rings from bottom to top, swept around y. A ring of radius 0 is a pole, closed with a fan.
void revolve(Builder& b, const std::vector<Ring>& rings, int segments) {
  std::vector<uint32_t> previous, current;
  for (size_t i = 0; i < rings.size(); ++i) {
    const Ring& r = rings[i];
    current.clear();
    // One column more than there are segments: the last repeats the first one's position but has u
    // = 1 instead of 0. Sharing a single vertex there would squeeze the whole texture backwards
    // into the final segment.
    for (int j = 0; j <= segments; ++j) {
      float t = float(j) / float(segments);
      // A pole's vertex sits between the columns it joins, for its texture coordinate.
      float u = r.radius == 0 ? (float(j) + 0.5f) / float(segments) : t;
      float a = t * 2 * mathf::kPi;
      float c = std::cos(a), s = std::sin(a);
      Vec3 n = Vec3{r.normalRadial * c, r.normalY, r.normalRadial * s}.normalized();
      current.push_back(b.vertex({r.radius * c, r.y, r.radius * s}, n, {u, r.v}));
    }
    if (i > 0) {
      // At a pole all the columns meet in one point, so one triangle of each quad would have no
      // area. Only the other one is added, using the pole vertex of column j, whose u lies halfway
      // between its neighbours.
      const bool lowerPole = rings[i - 1].radius == 0, upperPole = r.radius == 0;
      for (int j = 0; j < segments; ++j) {
        uint32_t bl = previous[j], br = previous[j + 1], tl = current[j], tr = current[j + 1];
        if (lowerPole)
          b.triangle(bl, tl, tr);
        else if (upperPole)
          b.triangle(bl, tl, br);
        else
          b.quad(bl, tl, tr, br);
      }
    }
    previous.swap(current);
  }
}

// A flat disc at height y facing up (+y) or down.
void disc(Builder& b, float radius, float y, bool up, int segments) {
  Vec3 n{0, up ? 1.0f : -1.0f, 0};
  uint32_t centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f});
  // The rim gets vertices of its own, even where it meets a cylinder's side, because the flat
  // normal here differs from the side's radial one and the edge must stay sharp.
  uint32_t first = uint32_t(b.positions.size());
  for (int j = 0; j <= segments; ++j) {
    float a = float(j) / float(segments) * 2 * mathf::kPi;
    float c = std::cos(a), s = std::sin(a);
    b.vertex({radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
  }
  for (int j = 0; j < segments; ++j) {
    uint32_t a = first + uint32_t(j), next = a + 1;
    // Angles grow from +x towards +z, so centre, next, a gives a normal along +y; the downward
    // disc needs the reverse order.
    if (up)
      b.triangle(centre, next, a);
    else
      b.triangle(centre, a, next);
  }
}

// Rings of a half sphere of `radius` centred at height `centreY`, latitudes from..to (radians).
void hemisphereRings(std::vector<Ring>& out, float radius, float centreY, float from, float to,
                     int steps, float totalHeight, float bottom) {
  for (int i = 0; i <= steps; ++i) {
    float phi = from + (to - from) * float(i) / float(steps);
    float c = std::cos(phi), s = std::sin(phi);
    // The cosine of a float near pi/2 comes out as a tiny number, not 0. Snapping it gives a
    // radius of exactly 0, which revolve tests for to recognise a pole.
    if (std::fabs(c) < 1e-6f) c = 0;
    float y = centreY + radius * s;
    out.push_back({radius * c, y, c, s, (y - bottom) / totalHeight});
  }
}

}  // namespace

// A mesh starts with one empty sub-mesh, so setTriangles works with its default slot straight
// away.
Mesh::Mesh(std::string name) : name_(std::move(name)), subMeshes_(1), id_(nextMeshId++) {}

void Mesh::changed() {
  ++version_;
}

void Mesh::setVertices(std::vector<Vec3> v) {
  vertices_ = std::move(v);
  recalculateBounds();
  changed();
}

void Mesh::setNormals(std::vector<Vec3> n) {
  if (n.size() != vertices_.size()) {
    log("Mesh " + name_ + ": " + std::to_string(n.size()) + " normals for " +
        std::to_string(vertices_.size()) + " vertices; ignored");
    return;
  }
  normals_ = std::move(n);
  changed();
}

void Mesh::setUv(std::vector<Vec2> uv) {
  if (uv.size() != vertices_.size()) {
    log("Mesh " + name_ + ": " + std::to_string(uv.size()) + " texture coordinates for " +
        std::to_string(vertices_.size()) + " vertices; ignored");
    return;
  }
  uv_ = std::move(uv);
  changed();
}

void Mesh::setSubMeshCount(int count) {
  if (count < 1) {
    log("Mesh " + name_ + ": a mesh keeps at least one sub-mesh");
    return;
  }
  subMeshes_.resize(size_t(count));
  changed();
}

const std::vector<uint32_t>& Mesh::triangles(int subMesh) const {
  // The result is a reference, so a bad index needs an empty list that outlives the call.
  static const std::vector<uint32_t> none;
  if (subMesh < 0 || subMesh >= subMeshCount()) return none;
  return subMeshes_[size_t(subMesh)];
}

std::vector<uint32_t> Mesh::allTriangles() const {
  std::vector<uint32_t> out;
  // Indices need no offset when joined, as all sub-meshes refer to the same vertex list.
  for (const auto& s : subMeshes_) out.insert(out.end(), s.begin(), s.end());
  return out;
}

void Mesh::setTriangles(std::vector<uint32_t> indices, int subMesh) {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    log("Mesh " + name_ + ": no sub-mesh " + std::to_string(subMesh));
    return;
  }
  if (indices.size() % 3 != 0) {
    log("Mesh " + name_ + ": " + std::to_string(indices.size()) +
        " triangle indices is not a whole number of triangles; ignored");
    return;
  }
  // The whole list is checked before anything is stored, so a refused list leaves the old
  // triangles in place. An empty list passes and clears the sub-mesh.
  for (uint32_t i : indices)
    if (i >= vertices_.size()) {
      log("Mesh " + name_ + ": triangle index " + std::to_string(i) + " past the " +
          std::to_string(vertices_.size()) + " vertices; ignored");
      return;
    }
  subMeshes_[size_t(subMesh)] = std::move(indices);
  changed();
}

void Mesh::recalculateNormals() {
  std::vector<Vec3> n(vertices_.size());
  for (const auto& s : subMeshes_)
    for (size_t i = 0; i + 2 < s.size(); i += 3) {
      Vec3 a = vertices_[s[i]], b = vertices_[s[i + 1]], c = vertices_[s[i + 2]];
      // The cross product is twice the triangle's area long, so it must not be normalised here:
      // right triangles with legs of 1 and 2 add vectors of length 1 and 4.
      Vec3 face = Vec3::cross(b - a, c - a);  // area-weighted
      for (int k = 0; k < 3; ++k) n[s[i + k]] += face;
    }
  for (Vec3& v : n) v = v.normalized();
  normals_ = std::move(n);
  changed();
}

void Mesh::recalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starts as a box of no size at the first vertex, so the origin is not drawn in when the mesh
  // lies away from it.
  bounds_ = Bounds(vertices_[0], {});
  for (const Vec3& v : vertices_) bounds_.encapsulate(v);
}

MeshRef Mesh::clone() const {
  auto copy = std::make_shared<Mesh>(*this);
  // The copy constructor has also copied the id. Without a new one, the copy and its source could
  // not be told apart by id once their contents differ.
  copy->id_ = nextMeshId++;
  copy->version_ = 1;
  return copy;
}

MeshRef Mesh::makeCube() {
  Builder b;
  // Each pair is a face's outward normal and its up direction. Their order fixes the index layout:
  // entry 2, facing -z, starts at index 2 * 6 = 12.
  const Vec3 faces[6][2] = {{{0, 0, 1}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, 1}},
                            {{0, 0, -1}, {0, 1, 0}}, {{0, -1, 0}, {0, 0, 1}},
                            {{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}};
  for (const auto& f : faces) boxFace(b, f[0] * 0.5f, f[0], f[1], 0.5f);
  return b.finish("Cube");
}

MeshRef Mesh::makeQuad() {
  Builder b;
  boxFace(b, {}, {0, 0, -1}, {0, 1, 0}, 0.5f);
  return b.finish("Quad");
}

MeshRef Mesh::makeSphere(int segments, int rings) {
  segments = std::max(segments, 3);
  // With a single step both rings would be poles and the sphere would have no surface; two steps
  // add the equator.
  rings = std::max(rings, 2);
  std::vector<Ring> profile;
  hemisphereRings(profile, 0.5f, 0, -mathf::kPi / 2, mathf::kPi / 2, rings, 1, -0.5f);
  Builder b;
  revolve(b, profile, segments);
  return b.finish("Sphere");
}

MeshRef Mesh::makeCylinder(int segments) {
  segments = std::max(segments, 3);
  Builder b;
  revolve(b, {{0.5f, -1, 1, 0, 0}, {0.5f, 1, 1, 0, 1}}, segments);
  disc(b, 0.5f, 1, true, segments);
  disc(b, 0.5f, -1, false, segments);
  return b.finish("Cylinder");
}

MeshRef Mesh::makeCapsule(int segments, int capRings) {
  segments = std::max(segments, 3);
  capRings = std::max(capRings, 1);
  std::vector<Ring> profile;
  // The lower cap ends at y = -0.5 and the upper begins at y = 0.5, both with radius 0.5, so
  // revolve joins these two rings into the straight wall. Their texture rows are (-0.5 + 1) / 2 =
  // 0.25 and 0.75.
  hemisphereRings(profile, 0.5f, -0.5f, -mathf::kPi / 2, 0, capRings, 2, -1);
  hemisphereRings(profile, 0.5f, 0.5f, 0, mathf::kPi / 2, capRings, 2, -1);
  Builder b;
  revolve(b, profile, segments);
  return b.finish("Capsule");
}

MeshRef Mesh::primitive(Primitive p) {
  MeshRef& slot = (*primitives)[size_t(p)];
  if (!slot) switch (p) {
      case Primitive::Cube:
        slot = makeCube();
        break;
      case Primitive::Sphere:
        slot = makeSphere();
        break;
      case Primitive::Cylinder:
        slot = makeCylinder();
        break;
      case Primitive::Capsule:
        slot = makeCapsule();
        break;
      case Primitive::Quad:
        slot = makeQuad();
        break;
    }
  return slot;
}

}  // namespace engine
