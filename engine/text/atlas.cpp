/*
 * Packs coverage images into horizontal shelves on square pages and opens another page when no
 * existing one has room. add() pads the image with its border, offers the cell to the pages in
 * order through place(), copies the rows, then raises the page's version and grows its dirty
 * rectangle for the renderer. Space is never given back: a shelf's x and a page's top only grow.
 */
#include "engine/text/atlas.h"

#include <algorithm>
#include <cstring>

namespace engine::text {

Atlas::Atlas(int pageSize) : pageSize_(pageSize) {}

bool Atlas::place(Page& page, int w, int h, int& x, int& y) {
  // Best-fitting shelf that is not much taller than the image, so short glyphs such as "一"
  // do not waste a full-height row.
  Shelf* best = nullptr;
  for (Shelf& s : page.shelves) {
    // An image 20 high accepts shelves from 20 to 29 high (20 + 5 + 4).
    if (s.height < h || s.height > h + h / 4 + 4 || s.x + w > pageSize_) continue;
    if (!best || s.height < best->height) best = &s;
  }
  if (!best) {
    // Rounds up to a multiple of four, so 21 becomes 24. Near the bottom of the page, where that
    // no longer fits, the exact height is tried.
    const int height = (h + 3) & ~3;  // a little slack lets similar glyphs share the shelf
    if (page.top + height > pageSize_) {
      if (page.top + h > pageSize_) return false;
      page.shelves.push_back({page.top, h, 0});
    } else {
      page.shelves.push_back({page.top, height, 0});
    }
    best = &page.shelves.back();
    page.top += best->height;
  }
  x = best->x;
  y = best->y;
  best->x += w;
  return true;
}

Atlas::Slot Atlas::add(int w, int h, const std::uint8_t* pixels, int pitch) {
  const int cellW = w + 2 * kBorder, cellH = h + 2 * kBorder;
  Slot slot;
  if (cellW > pageSize_ || cellH > pageSize_) return slot;

  int cx = 0, cy = 0;
  for (int i = 0; i < pageCount() && slot.page < 0; ++i)
    if (place(*pages_[i], cellW, cellH, cx, cy)) slot.page = i;
  if (slot.page < 0) {
    auto page = std::make_unique<Page>();
    page->image.size = pageSize_;
    // The zero fill is what makes the borders transparent, as the copy below writes only the image
    // itself.
    page->image.alpha.assign(static_cast<std::size_t>(pageSize_) * pageSize_, 0);
    pages_.push_back(std::move(page));
    slot.page = pageCount() - 1;
    // Cannot fail: the cell was checked against the page size above, and an empty page takes it at
    // its exact height if need be.
    place(*pages_.back(), cellW, cellH, cx, cy);
  }

  slot.x = cx + kBorder;
  slot.y = cy + kBorder;
  AtlasPage& img = pages_[slot.page]->image;
  for (int row = 0; row < h; ++row)
    std::memcpy(&img.alpha[static_cast<std::size_t>(slot.y + row) * pageSize_ + slot.x],
                pixels + static_cast<std::ptrdiff_t>(row) * pitch, w);
  ++img.version;
  const PixelRect cell{cx, cy, cx + cellW, cy + cellH};
  // An empty rectangle is replaced, not merged, since its zero corner would stretch the area to
  // the page's origin.
  if (img.dirty.empty()) {
    img.dirty = cell;
  } else {
    img.dirty.x0 = std::min(img.dirty.x0, cell.x0);
    img.dirty.y0 = std::min(img.dirty.y0, cell.y0);
    img.dirty.x1 = std::max(img.dirty.x1, cell.x1);
    img.dirty.y1 = std::max(img.dirty.y1, cell.y1);
  }
  return slot;
}

}  // namespace engine::text
