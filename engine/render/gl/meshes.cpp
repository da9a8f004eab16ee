// Mesh upload: interleaved position, normal and texture coordinate; sub-meshes as ranges of
// one index buffer.
#include "engine/render/gl/meshes.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine::render::gl {

// Keeps one GPU copy per mesh, found by the mesh's id and refilled when the mesh's version differs
// from the one last uploaded. get() makes the GL objects on first use and has upload() fill them,
// collect() frees the copies whose mesh has gone, and shutdown() frees them all. The scratch
// vectors are shared by the uploads, so their memory is reused from mesh to mesh.
void Meshes::shutdown() {
  for (auto& [id, gpu] : meshes_) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vertexBuffer);
    glDeleteBuffers(1, &gpu.indexBuffer);
  }
  meshes_.clear();
}

// A new entry starts at version 0, so the first upload relies on the mesh's version being
// something else. The returned reference lasts until collect() or shutdown() drops the entry.
const GpuMesh& Meshes::get(const MeshRef& mesh) {
  GpuMesh& gpu = meshes_[mesh->id()];
  if (gpu.version != mesh->version()) {
    if (!gpu.vao) {
      glGenVertexArrays(1, &gpu.vao);
      glGenBuffers(1, &gpu.vertexBuffer);
      glGenBuffers(1, &gpu.indexBuffer);
      glBindVertexArray(gpu.vao);
      glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
      // This binding is stored in the vertex array, so upload() gets the index buffer back just by
      // binding gpu.vao.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
      const GLsizei stride = 8 * sizeof(float);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(3 * sizeof(float)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(6 * sizeof(float)));
      glBindVertexArray(0);
      // Held weakly, so the copy does not keep its mesh alive and collect() can see when it is
      // gone.
      gpu.source = mesh;
    }
    upload(*mesh, gpu);
    gpu.version = mesh->version();
  }
  return gpu;
}

void Meshes::upload(const Mesh& mesh, GpuMesh& gpu) {
  const auto& v = mesh.vertices();
  const auto* normals = &mesh.normals();
  if (normals->size() != v.size()) {
    // Meshes built in code may leave normals out: light them by their faces.
    normalScratch_.assign(v.size(), Vec3{});
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
      const auto& t = mesh.triangles(s);
      for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Vec3 face = Vec3::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        for (int k = 0; k < 3; ++k) normalScratch_[t[i + k]] += face;
      }
    }
    for (Vec3& n : normalScratch_) n = n.normalized();
    normals = &normalScratch_;
  }
  // A missing or mismatched list gives every vertex the coordinate (0, 0).
  const bool hasUv = mesh.uv().size() == v.size();
  vertexScratch_.clear();
  for (size_t i = 0; i < v.size(); ++i) {
    const Vec3 n = (*normals)[i];
    const Vec2 uv = hasUv ? mesh.uv()[i] : Vec2{};
    vertexScratch_.insert(vertexScratch_.end(),
                          {v[i].x, v[i].y, v[i].z, n.x, n.y, n.z, uv.x, uv.y});
  }
  indexScratch_.clear();
  gpu.subMeshes.clear();
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& t = mesh.triangles(s);
    // Vertices may have been replaced by fewer since the triangles were set.
    const bool valid = std::all_of(t.begin(), t.end(), [&](uint32_t i) { return i < v.size(); });
    if (!valid)
      log("Mesh " + mesh.name() + ": sub-mesh " + std::to_string(s) +
          " names vertices that are gone; not drawn");
    // An undrawable sub-mesh still gets an entry, so that range s keeps belonging to sub-mesh s.
    // Sizes 6, invalid and 3 give {0, 6}, {6, 0} and {6, 3}.
    gpu.subMeshes.push_back({GLsizei(indexScratch_.size()), valid ? GLsizei(t.size()) : 0});
    if (valid) indexScratch_.insert(indexScratch_.end(), t.begin(), t.end());
  }
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexScratch_.size() * sizeof(float)),
               vertexScratch_.data(), GL_STATIC_DRAW);
  // Bound before the index data goes in, because the element buffer target belongs to the bound
  // vertex array.
  glBindVertexArray(gpu.vao);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexScratch_.size() * sizeof(uint32_t)),
               indexScratch_.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  checkError("mesh upload");
}

void Meshes::collect() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vertexBuffer);
      glDeleteBuffers(1, &it->second.indexBuffer);
      // erase() returns the entry after the removed one, so the iterator is advanced by hand only
      // when nothing was erased.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::render::gl
