// Small builders for UI trees in scene builders: nodes placed on the 1080 x 1920 reference,
// pictures by name, rounded panels, labels and the house button (rounded face over a darker
// bottom edge that goes while pressed). Everything is made in the current world.
#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/ui/style.h"
#include "engine/ui/ui.h"

namespace engine::ui::build {

/// A screen-space root canvas at the reference size.
Object* canvas(const std::string& name, int sortingOrder = 0);
/// A UI object under `parent`, anchored (and pivoted) at `anchor` of the parent's rect.
Object* node(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
/// A node that fills its parent.
Object* fill(Object* parent, const std::string& name);
/// An image of the named picture (empty name: a plain rectangle of the colour).
Image* image(Object* parent, const std::string& name, const std::string& pictureName, Vec2 anchor,
             Vec2 position, Vec2 size, Color colour = Color::white());
/// A rounded, nine-sliced panel.
Image* panel(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
             Color colour, style::Rounded round = style::round);
/// The dimming layer "Dim" filling `parent`; it also keeps taps from what lies below.
Image* dim(Object* parent);
/// A label: a UI text that lets taps through. Fields left out keep these defaults, so a call
/// names only what differs: `label(panel, {.name = "Title", .text = "...", .size = 80})`.
struct LabelDesc {
  std::string name = "Label";
  std::string text;
  float size = 48;  // em size, reference pixels
  Color colour = Color::white();
  bool bold = false;
  Vec2 anchor{0.5f, 0.5f};  // the point of the parent's rect it is placed from, and its pivot
  Vec2 position;            // from that point, reference pixels
  Vec2 box;                 // the label's rect, which the text aligns in
  text::Anchor align = text::Anchor::MiddleCenter;  // where the text sits in that rect
};
Text* label(Object* parent, const LabelDesc& desc);

/// The same on an object that is already placed (the desc's name and placement are not used).
Text* addText(Object* o, const LabelDesc& desc);
Image* addSliced(Object* o, style::Rounded round);

struct ButtonStyle {
  Color face = style::green;
  Color edge = style::greenEdge;
  Color ink = style::ink;
  float fontSize = 52;
  style::Rounded round = style::round;
};
/// A house button: children "Edge", "Face" and (with text) "Face/Label"; `onClick` runs on
/// every click.
Button* button(Object* parent, const std::string& name, const std::string& text, Vec2 anchor,
               Vec2 position, Vec2 size, std::function<void()> onClick,
               const ButtonStyle& style = {});
/// A button's face, where icons and titles go (the button itself if it has none).
Object* face(Button* button);

/// Hides a button's darker bottom edge while it is pressed.
class PressEdge : public Component {
 public:
  Ref<Button> button;
  Ref<Object> edge;
  void update() override;
};

}  // namespace engine::ui::build
