// Single-channel glyph atlas pages, filled on the CPU; the renderer uploads them as textures.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::text {

/// Half-open pixel rectangle [x0, x1) x [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

struct AtlasPage {
  int size = 0;                     // width == height, in pixels
  std::vector<std::uint8_t> alpha;  // size * size coverage bytes, row-major, top row first
  std::uint64_t version = 1;        // changes whenever pixels change; compare with the uploaded one
  PixelRect dirty;                  // changed area since the last markUploaded(); empty when clean
};

/// Shelf packer over square pages. Every image gets a one-pixel transparent border of its own,
/// so a quad that covers image + border samples nothing of its neighbours under bilinear
/// filtering (at magnification or down to half size).
class Atlas {
 public:
  static constexpr int kBorder = 1;

  explicit Atlas(int pageSize = 1024);

  /// Where an image went: page index and the top-left of the image itself (inside its border).
  /// page is -1 when the image cannot fit even an empty page.
  struct Slot {
    int page = -1;
    int x = 0, y = 0;
  };

  /// Copies a w x h coverage image (`pitch` bytes per row) into the atlas.
  Slot add(int w, int h, const std::uint8_t* pixels, int pitch);

  int pageSize() const { return pageSize_; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  const AtlasPage& page(int i) const { return pages_[i]->image; }
  /// The renderer has the page's current pixels: clears its dirty rectangle.
  void markUploaded(int i) { pages_[i]->image.dirty = {}; }

 private:
  struct Shelf {
    int y = 0, height = 0, x = 0;
  };
  struct Page {
    AtlasPage image;
    std::vector<Shelf> shelves;
    int top = 0;  // first row below the last shelf
  };
  bool place(Page& page, int w, int h, int& x, int& y);

  int pageSize_;
  std::vector<std::unique_ptr<Page>> pages_;
};

}  // namespace engine::text
