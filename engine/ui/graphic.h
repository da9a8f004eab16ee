// Drawable UI elements: Graphic (colour, raycast target), Image (pictures with fills), Text,
// and the masks that clip a subtree (Mask, RectMask2D).
//
// These hold state only; engine/render draws them from ui::buildDrawList (draw_list.h), which
// gives each graphic's corners, final colour and clip. Image and Text geometry helpers below
// (drawRect, fillShape, layout) are in the graphic's local units so the renderer only maps them
// through DrawItem::localToScreen.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/render/picture.h"
#include "engine/render/text_mesh.h"
#include "engine/text/text.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Canvas;

class Graphic : public Component {
 public:
  static constexpr uint16_t kKind = kinds::kGraphic;
  Graphic() { addKinds(kKind); }
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  /// Alpha of colour alone (tweens of fades go through this).
  float alpha() const { return color_.a; }
  void setAlpha(float a) { color_.a = a; }
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }

  /// A multiplier kept apart from colour for state tints (a button's pressed tint), so that
  /// tweens of colour and tints do not overwrite each other.
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }

  /// colour x tint, with the alpha of the CanvasGroups above multiplied in.
  Color drawColor() const;

  RectTransform* rectTransform() const { return rectOf(object()); }
  Canvas* canvas() const;

  void awake() override;

 private:
  Color color_ = Color::white();
  Color tint_ = Color::white();
  bool raycastTarget_ = true;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // fillOrigin values per method.
  enum OriginHorizontal { Left = 0, Right = 1 };
  enum OriginVertical { Bottom = 0, Top = 1 };
  enum Origin360 { FromBottom = 0, FromRight = 1, FromTop = 2, FromLeft = 3 };
  /// Nine-slice borders in the picture's pixels (at the reference resolution).
  struct Border {
    float left = 0, bottom = 0, right = 0, top = 0;
  };
  static constexpr int kMaxFillPoints = 8;
  using FillShape = std::array<Vec2, kMaxFillPoints>;

  /// Null draws a plain rectangle of the colour.
  const Picture* picture() const { return picture_; }
  void setPicture(const Picture* p) { picture_ = p; }
  Type type() const { return type_; }
  void setType(Type t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  /// Also resets fillOrigin to 0 when the old origin does not exist for the new method.
  void setFillMethod(FillMethod m);
  int fillOrigin() const { return fillOrigin_; }
  /// 0..1 for Horizontal/Vertical, 0..3 for Radial360; others log one line and are ignored.
  void setFillOrigin(int origin);
  float fillAmount() const { return fillAmount_; }
  /// Clamped to 0..1; NaN logs one line and is ignored.
  void setFillAmount(float amount);
  bool fillClockwise() const { return fillClockwise_; }
  void setFillClockwise(bool cw) { fillClockwise_ = cw; }
  bool preserveAspect() const { return preserveAspect_; }
  void setPreserveAspect(bool on) { preserveAspect_ = on; }
  Border border() const { return border_; }
  void setBorder(Border b);

  /// Sizes the rect to the picture's pixels (sizeDelta, with the current anchors).
  void setNativeSize();

  /// The drawn rect in local units: rect(), shrunk to the picture's aspect when preserveAspect.
  Rect drawRect() const;
  /// The visible part as a triangle fan in 0..1 coordinates over drawRect() (and over the
  /// picture's UVs): Simple and Sliced give the whole quad; Filled gives the filled part
  /// (Radial360 starts at the centre). Returns the number of points, 0 when nothing shows.
  int fillShape(FillShape& out) const;

 private:
  const Picture* picture_ = nullptr;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  int fillOrigin_ = 0;
  float fillAmount_ = 1;
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
  Border border_;
};

class Text : public Graphic {
 public:
  enum class HorizontalOverflow { Wrap, Overflow };
  enum class VerticalOverflow { Truncate, Overflow };

  const std::string& text() const { return text_; }
  void setText(std::string s);
  float fontSize() const { return fontSize_; }
  /// Reference units; must be positive (others log one line and are ignored).
  void setFontSize(float size);
  /// Where the text sits in its rect.
  text::Anchor alignment() const { return alignment_; }
  void setAlignment(text::Anchor a);
  bool bold() const { return bold_; }
  void setBold(bool on);
  /// Multiplies the font's normal line height (1.25 x fontSize).
  float lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(float s);
  HorizontalOverflow horizontalOverflow() const { return horizontalOverflow_; }
  void setHorizontalOverflow(HorizontalOverflow o);
  /// Overflow by default (lines past the rect still show); Truncate drops whole lines that do
  /// not fit the rect's height.
  VerticalOverflow verticalOverflow() const { return verticalOverflow_; }
  void setVerticalOverflow(VerticalOverflow o);
  /// Fixed-width digits, for counters that roll.
  bool tabularDigits() const { return tabularDigits_; }
  void setTabularDigits(bool on);
  /// One line that shrinks to fit its rect (number labels): never wraps, and is drawn at
  /// fontSize or, where that would be wider than the rect or its em taller, at the size that
  /// just fits.
  bool fitsOneLine() const { return fitOneLine_; }
  void setFitOneLine(bool on);
  /// Outline and drop shadow in reference units (none by default).
  const TextEffects& effects() const { return effects_; }
  void setEffects(const TextEffects& e) { effects_ = e; }
  /// The font size the text is drawn at (fontSize unless a fitted line shrinks it).
  float drawnFontSize() const { return style().size; }

  /// Width of the text on one line per "\n" (no wrapping), in local units. Works headless.
  float preferredWidth() const;
  /// Height of the text as it lays out in the current rect width (wrapping if set).
  float preferredHeight() const;

  /// The style the layout uses (alignment box = the rect's size).
  text::TextStyle style() const;
  /// Glyph quads in local units, y down from the rect's top-left corner; re-laid only when the
  /// text, style or rect size changes. The renderer reads this; do not store the reference.
  const text::TextLayout& layout() const;

 private:
  void changed() {
    layoutValid_ = false;
    fittedSize_ = 0;
  }
  std::string text_;
  float fontSize_ = 48;
  text::Anchor alignment_ = text::Anchor::UpperLeft;
  bool bold_ = false;
  float lineSpacing_ = 1;
  HorizontalOverflow horizontalOverflow_ = HorizontalOverflow::Wrap;
  VerticalOverflow verticalOverflow_ = VerticalOverflow::Overflow;
  bool tabularDigits_ = false;
  bool fitOneLine_ = false;
  TextEffects effects_;
  mutable float fittedSize_ = 0;  // the fitted line's size for fittedBox_, 0 when not worked out
  mutable text::Size fittedBox_;
  mutable text::TextLayout layout_;
  mutable text::Size layoutBox_;
  mutable bool layoutValid_ = false;
};

/// Clips the subtree below it to its object's graphic (the renderer may use the stencil) and
/// to its rect for raycasts. showMaskGraphic false hides the graphic itself.
class Mask : public Component {
 public:
  static constexpr uint16_t kKind = kinds::kMask;
  Mask() { addKinds(kKind); }
  bool showMaskGraphic() const { return showMaskGraphic_; }
  void setShowMaskGraphic(bool on) { showMaskGraphic_ = on; }

 private:
  bool showMaskGraphic_ = true;
};

/// Clips the subtree below it (and itself not) to its rect, for drawing and raycasts.
class RectMask2D : public Component {
 public:
  static constexpr uint16_t kKind = kinds::kRectMask2D;
  RectMask2D() { addKinds(kKind); }
};

}  // namespace engine::ui
