// MeshFilter holds the mesh an object shows; MeshRenderer draws it with one material per
// sub-mesh (the last material serves any sub-mesh beyond the list).
//
// Shared and own copies, as usual: sharedMesh()/sharedMaterial() are what the renderer was
// given (changing them changes every user); mesh()/material() first replace them with a copy
// that only this object uses, then return that copy (later calls return the same copy).
#pragma once

#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshFilter : public Component {
 public:
  const MeshRef& sharedMesh() const { return mesh_; }
  void setSharedMesh(MeshRef m);
  /// This object's own copy of the mesh (made on first call); null when there is no mesh.
  MeshRef mesh();
  void setMesh(MeshRef m) { setSharedMesh(std::move(m)); }

 private:
  MeshRef mesh_;
  bool ownsCopy_ = false;
};

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() : Renderer(Kind::Mesh) {}
  /// Slot 0 (null when there are none).
  MaterialRef sharedMaterial() const;
  void setSharedMaterial(MaterialRef m);
  const std::vector<MaterialRef>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<MaterialRef> list);
  /// This object's own copy of slot 0 (made on first call; a fresh white material when empty).
  MaterialRef material();
  /// Own copies of every slot.
  const std::vector<MaterialRef>& materials();
  /// The material drawing sub-mesh `i`, or null.
  const Material* materialFor(int subMesh) const;

  /// The mesh's box moved into world space (the transform's position when there is no mesh).
  Bounds bounds() const override;

 private:
  std::vector<MaterialRef> materials_;
  std::vector<bool> owned_;  // slot i is this renderer's own copy
};

}  // namespace engine
