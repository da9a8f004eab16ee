// GPU copies of meshes: one vertex array per mesh, re-uploaded when the mesh changes and
// dropped once the mesh itself is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/gl.h"
#include "engine/render/mesh.h"

namespace engine::render::gl {

struct GpuMesh {
  GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
  uint64_t version = 0;
  struct Range {
    GLsizei first = 0, count = 0;  // in indices
  };
  std::vector<Range> subMeshes;
  std::weak_ptr<Mesh> source;
};

class Meshes {
 public:
  void shutdown();
  /// The up-to-date GPU copy of `mesh`.
  const GpuMesh& get(const MeshRef& mesh);
  /// Frees the copies of meshes that no longer exist (call now and then).
  void collect();

 private:
  void upload(const Mesh& mesh, GpuMesh& gpu);
  std::unordered_map<uint64_t, GpuMesh> meshes_;
  std::vector<float> vertexScratch_;
  std::vector<uint32_t> indexScratch_;
  std::vector<Vec3> normalScratch_;
};

}  // namespace engine::render::gl
