// Meshes: vertices with normals and texture coordinates, and one or more sub-meshes, each a
// list of triangles (three vertex indices apiece) drawn with its own material slot.
//
// Front faces wind clockwise as seen from outside (left-handed space): for a triangle a, b, c
// the outward normal is cross(b - a, c - a).
//
// Built-in shapes have the usual sizes: a unit cube, a sphere of diameter 1, a cylinder and a
// capsule 2 tall and 1 across (along y), a unit quad in the x-y plane facing -z. The cube has
// 24 vertices and 36 triangle indices, one face per six indices in the order +z, +y, -z, -y,
// -x, +x (indices 12..17 are the face a camera looking along +z sees).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/bounds.h"

namespace engine {

class Mesh {
 public:
  enum class Primitive { Cube, Sphere, Cylinder, Capsule, Quad };

  explicit Mesh(std::string name = "Mesh");

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<Vec2>& uv() const { return uv_; }
  void setVertices(std::vector<Vec3> v);
  /// One per vertex; a list of another length logs one line and is ignored.
  void setNormals(std::vector<Vec3> n);
  void setUv(std::vector<Vec2> uv);

  int subMeshCount() const { return int(subMeshes_.size()); }
  /// New sub-meshes start empty; dropping some drops their triangles.
  void setSubMeshCount(int count);
  const std::vector<uint32_t>& triangles(int subMesh = 0) const;
  /// Every sub-mesh's triangles, one after another.
  std::vector<uint32_t> allTriangles() const;
  /// Indices must come in threes and name existing vertices; else one log line, no change.
  void setTriangles(std::vector<uint32_t> indices, int subMesh = 0);

  /// Smooth normals from the triangles (each vertex averages the faces that use it).
  void recalculateNormals();
  /// The box around the vertices, in the mesh's own space.
  Bounds bounds() const { return bounds_; }
  void recalculateBounds();

  /// A copy with its own identity (what MeshFilter::mesh() hands out).
  std::shared_ptr<Mesh> clone() const;

  /// Unique per mesh for the life of the process; version moves on with every change, so
  /// the renderer knows when to upload again.
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }

  // Fresh built-in shapes.
  static std::shared_ptr<Mesh> makeCube();
  static std::shared_ptr<Mesh> makeSphere(int segments = 32, int rings = 16);
  static std::shared_ptr<Mesh> makeCylinder(int segments = 32);
  static std::shared_ptr<Mesh> makeCapsule(int segments = 32, int capRings = 8);
  static std::shared_ptr<Mesh> makeQuad();
  /// The shared built-in shape (one per simulated process). Change a copy, not this.
  static std::shared_ptr<Mesh> primitive(Primitive p);

 private:
  void changed();
  std::string name_;
  std::vector<Vec3> vertices_, normals_;
  std::vector<Vec2> uv_;
  std::vector<std::vector<uint32_t>> subMeshes_;
  Bounds bounds_;
  uint64_t id_ = 0;
  uint64_t version_ = 1;
};

using MeshRef = std::shared_ptr<Mesh>;

}  // namespace engine
