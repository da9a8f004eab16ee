// Mesh filters and renderers: shared versus own copies of meshes and materials.
#include "engine/render/mesh_renderer.h"

#include <utility>

namespace engine {

// Copies are made only on demand: the setters store a shared reference and clear its ownership
// flag, while the non-const getters clone whatever is not yet owned and set the flag. owned_ runs
// parallel to materials_, so the two must change length together. The const queries read whatever
// reference is current, owned or not, and never trigger a copy.
void MeshFilter::setSharedMesh(MeshRef m) {
  mesh_ = std::move(m);
  ownsCopy_ = false;
}

MeshRef MeshFilter::mesh() {
  if (mesh_ && !ownsCopy_) {
    mesh_ = mesh_->clone();
    ownsCopy_ = true;
  }
  return mesh_;
}

MaterialRef MeshRenderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_[0];
}

void MeshRenderer::setSharedMaterial(MaterialRef m) {
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
    owned_.push_back(false);
  } else {
    materials_[0] = std::move(m);
    owned_[0] = false;
  }
}

void MeshRenderer::setSharedMaterials(std::vector<MaterialRef> list) {
  materials_ = std::move(list);
  owned_.assign(materials_.size(), false);
}

MaterialRef MeshRenderer::material() {
  if (materials_.empty()) {
    materials_.push_back(std::make_shared<Material>());
    owned_.push_back(true);
  }
  if (!owned_[0]) {
    // A null slot has nothing to clone, so it gets a default material instead.
    materials_[0] = materials_[0] ? materials_[0]->clone() : std::make_shared<Material>();
    owned_[0] = true;
  }
  return materials_[0];
}

const std::vector<MaterialRef>& MeshRenderer::materials() {
  for (size_t i = 0; i < materials_.size(); ++i)
    if (!owned_[i]) {
      materials_[i] = materials_[i] ? materials_[i]->clone() : std::make_shared<Material>();
      owned_[i] = true;
    }
  return materials_;
}

const Material* MeshRenderer::materialFor(int subMesh) const {
  if (materials_.empty()) return nullptr;
  // With two materials, sub-mesh 5 uses slot 1. The chosen slot may itself hold null.
  size_t i = subMesh < int(materials_.size()) ? size_t(subMesh) : materials_.size() - 1;
  return materials_[i].get();
}

Bounds MeshRenderer::bounds() const {
  auto* filter = getComponent<MeshFilter>();
  if (!filter || !filter->sharedMesh()) return Bounds(transform().position(), {});
  // Reads sharedMesh() rather than mesh(), which would clone.
  return filter->sharedMesh()->bounds().transformed(transform().drawnToWorld());
}

}  // namespace engine
