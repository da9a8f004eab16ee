// Graphic colours, Image fills and Text measuring/layout (see graphic.h).
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

// --- Graphic -----------------------------------------------------------------------------------

void Graphic::awake() {
  // Adds a RectTransform when the object has none, so the methods below use rectTransform()
  // without a null check.
  rectOf(object());
}

Color Graphic::drawColor() const {
  Color c = color_ * tint_;
  // Only alpha takes the group factor, and it goes into a copy, so color_ and tint_ keep their set
  // values while a group fades.
  c.a *= groupStateOf(object()).alpha;
  return c;
}

Canvas* Graphic::canvas() const {
  return object().getComponentInParent<Canvas>();
}

// --- Image -------------------------------------------------------------------------------------

namespace {
int originCount(Image::FillMethod m) {
  return m == Image::FillMethod::Radial360 ? 4 : 2;
}
}  // namespace

void Image::setFillMethod(FillMethod m) {
  fillMethod_ = m;
  // Keeps fillOrigin_ a valid index for kOriginAngle in fillShape. FromLeft (3) becomes 0 on a
  // switch to Horizontal, while FromRight (1) stays 1 and now means Right.
  if (fillOrigin_ >= originCount(m)) fillOrigin_ = 0;
}

void Image::setFillOrigin(int origin) {
  // Checked against the current method, so setFillMethod has to come first: origin 3 is refused
  // while the method is still Horizontal.
  if (origin < 0 || origin >= originCount(fillMethod_)) {
    log("Image.fillOrigin: " + std::to_string(origin) + " is not an origin of this fill method");
    return;
  }
  fillOrigin_ = origin;
}

void Image::setFillAmount(float amount) {
  // Caught before the clamp because NaN fails both early tests in fillShape and would reach the
  // geometry.
  if (std::isnan(amount)) {
    log("Image.fillAmount: not a number, ignored");
    return;
  }
  fillAmount_ = mathf::clamp01(amount);
}

void Image::setBorder(Border b) {
  // Written as a negated test so that a NaN border is refused too.
  if (!(b.left >= 0 && b.bottom >= 0 && b.right >= 0 && b.top >= 0)) {
    log("Image.border: borders must not be negative");
    return;
  }
  border_ = b;
}

void Image::setNativeSize() {
  if (!picture_) return;
  RectTransform* rt = rectTransform();
  rt->setSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, float(picture_->width));
  rt->setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, float(picture_->height));
}

Rect Image::drawRect() const {
  RectTransform* rt = rectTransform();
  Rect r = rt->rect();
  // Without a picture or a positive size there is no aspect to keep, and the divisions below need
  // non-zero heights.
  if (!preserveAspect_ || !picture_ || picture_->width <= 0 || picture_->height <= 0 ||
      r.width <= 0 || r.height <= 0)
    return r;
  float pictureAspect = float(picture_->width) / float(picture_->height);
  Vec2 pivot = rt->pivot();
  // The rect is wider than the picture, so the height stays and the spare width is shared out by
  // the pivot. A 200 x 100 rect with a square picture and pivot 0.5 gets w = 100, and x moves from
  // -100 to -50.
  if (r.width / r.height > pictureAspect) {
    float w = r.height * pictureAspect;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  } else {
    float h = r.width / pictureAspect;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  }
  return r;
}

namespace {
// The point where a ray from the centre of the unit square at `deg` meets its edge.
Vec2 edgePoint(float deg) {
  float c = std::cos(deg * mathf::kDeg2Rad), s = std::sin(deg * mathf::kDeg2Rad);
  // Dividing by the larger component pushes the point out from the unit circle to the square: 0
  // degrees gives (1, 0.5), 45 degrees the corner (1, 1). The larger of the two is at least about
  // 0.7, so it never divides by zero.
  float m = std::max(std::fabs(c), std::fabs(s));
  return {0.5f + 0.5f * c / m, 0.5f + 0.5f * s / m};
}
}  // namespace

int Image::fillShape(FillShape& out) const {
  auto quad = [&](float x0, float y0, float x1, float y1) {
    out[0] = {x0, y0};
    out[1] = {x0, y1};
    out[2] = {x1, y1};
    out[3] = {x1, y0};
    return 4;
  };
  // A full fill leaves here for every method, so the radial case only sees sweeps below 360
  // degrees.
  if (type_ != Type::Filled || fillAmount_ >= 1) return quad(0, 0, 1, 1);
  if (fillAmount_ <= 0) return 0;
  float a = fillAmount_;
  switch (fillMethod_) {
    case FillMethod::Horizontal:
      return fillOrigin_ == Right ? quad(1 - a, 0, 1, 1) : quad(0, 0, a, 1);
    case FillMethod::Vertical:
      return fillOrigin_ == Top ? quad(0, 1 - a, 1, 1) : quad(0, 0, 1, a);
    case FillMethod::Radial360: {
      static constexpr float kOriginAngle[4] = {270, 0, 90, 180};  // bottom, right, top, left
      float start = kOriginAngle[fillOrigin_];
      float sweep = a * 360;
      float dir = fillClockwise_ ? -1.0f : 1.0f;  // clockwise turns towards smaller angles
      int n = 0;
      out[n++] = {0.5f, 0.5f};
      out[n++] = edgePoint(start);
      // The square's corners passed on the way, nearest first.
      float passed[4];
      int count = 0;
      // Measures how far each corner lies from the start in the turning direction. From the bottom
      // (270), clockwise with amount 0.25, the sweep is 90: corner 225 is 45 along and is kept,
      // corner 315 is 315 along and is not. The fan is then centre, (0.5, 0), (0, 0), (0, 0.5).
      for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        float along = mathf::repeat(dir * (corner - start), 360);
        // Strictly less, so a corner exactly at the end of the sweep is added once, by the closing
        // point.
        if (along < sweep) passed[count++] = along;
      }
      // At most four: an insertion sort (std::sort here trips a false GCC array-bounds warning).
      for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && passed[j] < passed[j - 1]; --j)
          std::swap(passed[j], passed[j - 1]);
      for (int i = 0; i < count; ++i) out[n++] = edgePoint(start + dir * passed[i]);
      // At most centre, start, four corners and end: seven points, within kMaxFillPoints.
      out[n++] = edgePoint(start + dir * sweep);
      return n;
    }
  }
  return 0;
}

// --- Text --------------------------------------------------------------------------------------

void Text::setText(std::string s) {
  // An unchanged value keeps the cached layout and fitted size, so setting the same text every
  // frame costs no new layout. The setters below do the same.
  if (s == text_) return;
  text_ = std::move(s);
  changed();
}

void Text::setFontSize(float size) {
  // The negated comparison also refuses NaN.
  if (!(size > 0) || std::isinf(size)) {
    log("Text.fontSize: must be positive, got " + std::to_string(size));
    return;
  }
  if (size == fontSize_) return;
  fontSize_ = size;
  changed();
}

void Text::setAlignment(text::Anchor a) {
  if (a == alignment_) return;
  alignment_ = a;
  changed();
}

void Text::setBold(bool on) {
  if (on == bold_) return;
  bold_ = on;
  changed();
}

void Text::setLineSpacing(float s) {
  if (std::isnan(s) || s == lineSpacing_) return;
  lineSpacing_ = s;
  changed();
}

void Text::setHorizontalOverflow(HorizontalOverflow o) {
  if (o == horizontalOverflow_) return;
  horizontalOverflow_ = o;
  changed();
}

void Text::setVerticalOverflow(VerticalOverflow o) {
  if (o == verticalOverflow_) return;
  verticalOverflow_ = o;
  changed();
}

void Text::setTabularDigits(bool on) {
  if (on == tabularDigits_) return;
  tabularDigits_ = on;
  changed();
}

void Text::setFitOneLine(bool on) {
  if (on == fitOneLine_) return;
  fitOneLine_ = on;
  changed();
}

text::TextStyle Text::style() const {
  Rect r = rectTransform()->rect();
  text::TextStyle s = anchoredTextStyle(
      fontSize_, bold_, lineSpacing_, text::horizontalOf(alignment_), text::verticalOf(alignment_));
  s.wrapWidth = horizontalOverflow_ == HorizontalOverflow::Wrap ? std::max(r.width, 0.0f) : 0;
  s.box = {std::max(r.width, 0.0f), std::max(r.height, 0.0f)};
  s.tabularDigits = tabularDigits_;
  if (fitOneLine_) {
    // Cleared before measuring, so the width below is that of the unwrapped line.
    s.wrapWidth = 0;
    // Rect changes do not call changed(), so the box is compared here as well.
    if (fittedSize_ == 0 || fittedBox_.width != s.box.width || fittedBox_.height != s.box.height) {
      // Advances scale with the size, so one measure at the full size gives the fitting one.
      float scale = 1;
      const float width = text::fonts().measure(s, text_).width;
      // The tighter limit wins: size 48 measuring 300 wide in a 150 x 40 box gives 0.5 by width
      // and 0.83 by height, so 24 is drawn.
      if (s.box.width > 0 && width > s.box.width) scale = s.box.width / width;
      if (s.box.height > 0 && s.size > s.box.height) scale = std::min(scale, s.box.height / s.size);
      // The floor keeps the result above 0, which marks the size as not worked out.
      fittedSize_ = std::max(s.size * scale, 0.01f);
      fittedBox_ = s.box;
    }
    s.size = fittedSize_;
  }
  return s;
}

float Text::preferredWidth() const {
  // For a fitted line style() already carries the shrunk size, so this is the width as drawn, not
  // at fontSize.
  text::TextStyle s = style();
  s.wrapWidth = 0;
  return text::fonts().measure(s, text_).width;
}

float Text::preferredHeight() const {
  return text::fonts().measure(style(), text_).height;
}

const text::TextLayout& Text::layout() const {
  text::TextStyle s = style();
  if (layoutValid_ && layoutBox_.width == s.box.width && layoutBox_.height == s.box.height)
    return layout_;
  text::fonts().layout(s, text_, layout_);
  if (verticalOverflow_ == VerticalOverflow::Truncate) {
    size_t keep = 0;
    const float lineHeight = s.size * s.lineSpacing;
    while (keep < layout_.lines.size() &&
           layout_.lines[keep].y + lineHeight <= s.box.height + 0.01f)
      ++keep;
    // Quads are cut where the last kept line ends, so lines and quads stay in step.
    size_t quads =
        keep == 0 ? 0
                  : size_t(layout_.lines[keep - 1].firstQuad + layout_.lines[keep - 1].quadCount);
    layout_.lines.resize(keep);
    layout_.quads.resize(std::min(quads, layout_.quads.size()));
  }
  layoutBox_ = s.box;
  layoutValid_ = true;
  return layout_;
}

}  // namespace engine::ui
