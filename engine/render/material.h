// Materials: how a mesh's surface looks (a colour and an optional texture, lit by the scene's
// light). Materials are shared: every renderer that holds the same one changes with it, and
// MeshRenderer::material() gives a renderer a copy of its own first.
//
// A colour with alpha below 1 draws the surface see-through, after the solid ones.
#pragma once

#include <memory>
#include <string>

#include "engine/math/vec.h"
#include "engine/render/picture.h"

namespace engine {

class Material {
 public:
  explicit Material(std::string name = "Material", Color color = Color::white())
      : name_(std::move(name)), color_(color) {}

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  /// The picture wrapped over the mesh's texture coordinates (0..1 span the picture); null
  /// for the colour alone.
  const Picture* mainTexture() const { return texture_; }
  void setMainTexture(const Picture* p) { texture_ = p; }
  /// Unlit materials ignore the lights (flat colour), as for backdrops and effects.
  bool unlit() const { return unlit_; }
  void setUnlit(bool on) { unlit_ = on; }

  bool transparent() const { return color_.a < 1; }

  std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }
  static std::shared_ptr<Material> make(Color c, std::string name = "Material") {
    return std::make_shared<Material>(std::move(name), c);
  }

 private:
  std::string name_;
  Color color_;
  const Picture* texture_ = nullptr;
  bool unlit_ = false;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace engine
