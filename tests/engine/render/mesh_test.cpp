// Meshes: the built-in shapes are closed with outward faces and normals, sub-meshes split
// triangle lists, and shared versus own copies of meshes and materials behave as users expect.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

// Vertices that share a position (seams, face corners) count as one point.
struct Welder {
  // Keys are coordinates in steps of 0.0001, so 0.49999 and 0.5 both become 5000 and rounding
  // noise does not split a corner.
  std::map<std::tuple<long, long, long>, int> ids;
  int id(Vec3 p) {
    auto key =
        std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    // The size is read before the insertion, so a new point gets the next free number, starting at
    // 0. For a known point emplace changes nothing and returns the entry already there.
    return ids.emplace(key, int(ids.size())).first->second;
  }
};

// make is a plain function pointer, so the rows can use only lambdas without captures. closed
// decides both whether open edges are allowed and how outwards is judged.
struct ShapeCase {
  const char* name;
  MeshRef (*make)();
  Vec3 size;
  bool closed;
};

class BuiltInShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BuiltInShape, HasTheUsualSize) {
  MeshRef mesh = GetParam().make();
  Vec3 size = mesh->bounds().size();
  EXPECT_NEAR(size.x, GetParam().size.x, 1e-3f);
  EXPECT_NEAR(size.y, GetParam().size.y, 1e-3f);
  EXPECT_NEAR(size.z, GetParam().size.z, 1e-3f);
  EXPECT_NEAR(mesh->bounds().center.length(), 0, 1e-3f);
}

// A triangle a, b, c adds the directed edges a-b, b-c and c-a. Its neighbour across a-b, wound the
// same way round, must add b-a. A flipped triangle therefore shows up as a repeated direction, and
// a hole as an edge without its reverse.
TEST_P(BuiltInShape, EveryEdgeJoinsTwoFacesWoundOppositeWays) {
  MeshRef mesh = GetParam().make();
  Welder weld;
  std::map<std::pair<int, int>, int> directedEdges;
  const auto& v = mesh->vertices();
  const auto tris = mesh->allTriangles();
  ASSERT_EQ(tris.size() % 3, 0u);
  for (size_t i = 0; i < tris.size(); i += 3) {
    // Edges are compared by welded ids, not by vertex indices. The cube has four vertices of its
    // own for each face, so by index the faces would share no edge and the cube would look open.
    int a = weld.id(v[tris[i]]), b = weld.id(v[tris[i + 1]]), c = weld.id(v[tris[i + 2]]);
    // Two corners welded into one would mean a triangle without area, such as a collapsed one at
    // the pole of a sphere, and its edges would spoil the count.
    ASSERT_TRUE(a != b && b != c && a != c) << "degenerate triangle at " << i;
    for (auto e : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) ++directedEdges[e];
  }
  // Counts directed edges with no partner in the other direction. A quad cut along a diagonal has
  // four, its outline, while the diagonal is used both ways.
  int open = 0;
  for (const auto& [edge, count] : directedEdges) {
    EXPECT_EQ(count, 1) << "an edge is used twice in the same direction";
    if (!directedEdges.count({edge.second, edge.first})) ++open;
  }
  if (GetParam().closed)
    EXPECT_EQ(open, 0);
  else
    EXPECT_GT(open, 0);
}

TEST_P(BuiltInShape, FacesAndNormalsPointOutwards) {
  MeshRef mesh = GetParam().make();
  const auto& v = mesh->vertices();
  const auto& n = mesh->normals();
  ASSERT_EQ(n.size(), v.size());
  ASSERT_EQ(mesh->uv().size(), v.size());
  for (const Vec3& normal : n) EXPECT_NEAR(normal.length(), 1, 1e-4f);
  const auto tris = mesh->allTriangles();
  for (size_t i = 0; i < tris.size(); i += 3) {
    Vec3 a = v[tris[i]], b = v[tris[i + 1]], c = v[tris[i + 2]];
    // The winding order decides the sign of this cross product, so a triangle listed the wrong way
    // round gives a face normal pointing inwards.
    Vec3 face = Vec3::cross(b - a, c - a).normalized();
    Vec3 centroid = (a + b + c) / 3;
    // The shapes are convex about their centre (the quad faces -z).
    Vec3 outward = GetParam().closed ? centroid : Vec3{0, 0, -1};
    EXPECT_GT(Vec3::dot(face, outward), 0) << "triangle " << i / 3 << " faces inwards";
    // Smooth vertex normals may lean away from the flat face, but by no more than about 78
    // degrees, where the cosine is 0.2. At the tip of an octahedron a normal along y meets the
    // face direction (1, 1, 1) / sqrt(3) with 0.577.
    for (int k = 0; k < 3; ++k)
      EXPECT_GT(Vec3::dot(face, n[tris[i + k]]), 0.2f) << "normal disagrees with its face";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BuiltInShape,
    ::testing::Values(ShapeCase{"Cube", [] { return Mesh::makeCube(); }, {1, 1, 1}, true},
                      ShapeCase{"Sphere", [] { return Mesh::makeSphere(); }, {1, 1, 1}, true},
                      ShapeCase{
                          "Octahedron", [] { return Mesh::makeSphere(4, 2); }, {1, 1, 1}, true},
                      ShapeCase{"Cylinder", [] { return Mesh::makeCylinder(); }, {1, 2, 1}, true},
                      ShapeCase{"Capsule", [] { return Mesh::makeCapsule(); }, {1, 2, 1}, true},
                      ShapeCase{"Quad", [] { return Mesh::makeQuad(); }, {1, 1, 0}, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// The order is +z, +y, -z, -y, -x, +x. Code that gives each face its own sub-mesh, as the next
// test does, depends on it. There are 24 vertices rather than 8 because each face needs its own
// normals at the corners.
TEST(Mesh, CubeFacesComeInAFixedOrderOfSixIndicesEach) {
  MeshRef cube = Mesh::makeCube();
  const auto& tris = cube->triangles();
  ASSERT_EQ(tris.size(), 36u);
  EXPECT_EQ(cube->vertices().size(), 24u);
  const Vec3 expected[6] = {{0, 0, 1}, {0, 1, 0}, {0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int face = 0; face < 6; ++face)
    for (int k = 0; k < 6; ++k) EXPECT_EQ(cube->normals()[tris[face * 6 + k]], expected[face]);
}

TEST(Mesh, SplittingIntoSubMeshesKeepsEveryTriangle) {
  MeshRef cube = Mesh::makeCube();
  // A copy, not a reference: the calls below rewrite the list it came from.
  const std::vector<uint32_t> all = cube->triangles();
  // The count must be raised first, since setTriangles refuses a sub-mesh that does not exist.
  cube->setSubMeshCount(6);
  for (int i = 0; i < 6; ++i)
    cube->setTriangles(std::vector<uint32_t>(all.begin() + i * 6, all.begin() + i * 6 + 6), i);
  EXPECT_EQ(cube->subMeshCount(), 6);
  // The sub-meshes are joined in index order, so cutting the list into runs of six and joining
  // them again gives back the same list.
  EXPECT_EQ(cube->allTriangles(), all);
  EXPECT_EQ(cube->triangles(2), std::vector<uint32_t>(all.begin() + 12, all.begin() + 18));
  // Asking for a sub-mesh past the end gives an empty list instead of a failure.
  EXPECT_TRUE(cube->triangles(6).empty());
}

TEST(Mesh, BadTriangleListsAreRefusedWithALogLine) {
  MeshRef quad = Mesh::makeQuad();
  const auto before = quad->triangles();
  // The version is compared at the end, so a refused call must neither alter the data nor make the
  // mesh look changed.
  const uint64_t version = quad->version();
  logging::clearCaptured();
  quad->setTriangles({0, 1});        // not whole triangles
  quad->setTriangles({0, 1, 4});     // past the four vertices
  quad->setTriangles({0, 1, 2}, 3);  // no such sub-mesh
  quad->setNormals({{0, 0, -1}});    // one normal for four vertices
  EXPECT_EQ(logging::captured().size(), 4u);
  EXPECT_EQ(quad->triangles(), before);
  EXPECT_EQ(quad->version(), version);
}

TEST(Mesh, RecalculatedNormalsOfTheCubeMatchItsFaces) {
  MeshRef cube = Mesh::makeCube();
  const auto original = cube->normals();
  // The faces share no vertices, so recalculating cannot blend normals across the cube's edges and
  // must give back the flat ones.
  cube->recalculateNormals();
  for (size_t i = 0; i < original.size(); ++i) {
    EXPECT_NEAR(cube->normals()[i].x, original[i].x, 1e-5f);
    EXPECT_NEAR(cube->normals()[i].y, original[i].y, 1e-5f);
    EXPECT_NEAR(cube->normals()[i].z, original[i].z, 1e-5f);
  }
}

TEST(MeshFilter, OwnCopyLeavesTheSharedMeshAlone) {
  Sim sim;
  MeshRef shared = Mesh::primitive(Mesh::Primitive::Cube);
  auto* a = sim.world().createObject("A")->addComponent<MeshFilter>();
  auto* b = sim.world().createObject("B")->addComponent<MeshFilter>();
  a->setSharedMesh(shared);
  b->setSharedMesh(shared);
  // The first call to mesh() gives this filter a copy of its own, and later calls return that
  // copy. sharedMesh() on the other filter still returns the original.
  MeshRef own = a->mesh();
  EXPECT_NE(own, shared);
  EXPECT_NE(own->id(), shared->id());
  EXPECT_EQ(a->mesh(), own);  // the same copy again
  // The change goes to the copy alone; the shared cube keeps its single sub-mesh.
  own->setSubMeshCount(2);
  EXPECT_EQ(shared->subMeshCount(), 1);
  EXPECT_EQ(b->sharedMesh(), shared);
}

TEST(MeshRenderer, SharedMaterialChangesEveryUserAndAnOwnCopyOnlyOne) {
  Sim sim;
  MaterialRef shared = Material::make(Color::red());
  auto* a = sim.world().createObject("A")->addComponent<MeshRenderer>();
  auto* b = sim.world().createObject("B")->addComponent<MeshRenderer>();
  a->setSharedMaterial(shared);
  b->setSharedMaterial(shared);
  shared->setColor(Color::green());
  EXPECT_EQ(a->materialFor(0)->color(), Color::green());
  EXPECT_EQ(b->materialFor(0)->color(), Color::green());

  // material() gives this renderer its own copy before the colour is set, so neither b nor the
  // shared material turns blue.
  a->material()->setColor(Color::blue());
  EXPECT_EQ(a->materialFor(0)->color(), Color::blue());
  EXPECT_EQ(b->materialFor(0)->color(), Color::green());
  EXPECT_EQ(shared->color(), Color::green());
  // Later changes to the shared one no longer reach the copy.
  shared->setColor(Color::white());
  EXPECT_EQ(a->materialFor(0)->color(), Color::blue());
}

// With two materials, sub-mesh 5 falls back to index 1, the last. With no materials at all there
// is nothing to fall back to and the result is null.
TEST(MeshRenderer, SubMeshesBeyondTheMaterialsUseTheLastOne) {
  Sim sim;
  auto* r = sim.world().createObject("R")->addComponent<MeshRenderer>();
  EXPECT_EQ(r->materialFor(0), nullptr);
  r->setSharedMaterials({Material::make(Color::red()), Material::make(Color::blue())});
  EXPECT_EQ(r->materialFor(0)->color(), Color::red());
  EXPECT_EQ(r->materialFor(5)->color(), Color::blue());
  // Asking for own copies must keep the number, order and colours of the shared materials.
  const auto& own = r->materials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[1]->color(), Color::blue());
}

TEST(MeshRenderer, BoundsFollowTheTransform) {
  Sim sim;
  Object* o = sim.world().createObject("Box");
  o->addComponent<MeshFilter>()->setSharedMesh(Mesh::primitive(Mesh::Primitive::Cylinder));
  auto* r = o->addComponent<MeshRenderer>();
  o->transform().setPosition({5, 0, 0});
  o->transform().setEulerAngles({0, 0, 90});  // lying along x
  // The renderer takes its shape from the filter on the same object, and the box is in world
  // space. Turned by 90 degrees about z, the 1 x 2 x 1 cylinder measures 2 along x and 1 along y,
  // centred on x = 5.
  Bounds b = r->bounds();
  EXPECT_NEAR(b.size().x, 2, 1e-3f);
  EXPECT_NEAR(b.size().y, 1, 1e-3f);
  EXPECT_NEAR(b.center.x, 5, 1e-4f);
}

}  // namespace
