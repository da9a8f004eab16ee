// atlaspack: packs PNG pictures into atlas pages plus a JSON catalogue.
//
//   atlaspack --name <atlas> --out <dir> [--max-size 2048] [--padding 2]
//             [--together <pages.json>] <picture.png>...
//
// --together lists sets of pictures (by file stem) that get pages of their own, so the pictures
// one scene draws share pages: {"pages": [{"for": "<who draws them>", "pictures": [...]}]}.
// Pictures in no set share the pages after them.
// Writes <dir>/<atlas>-0.png, <atlas>-1.png, ..., each page's half-size level
// <atlas>-0-half.png, ... and <dir>/<atlas>.json:
// {
//   "atlas": "<atlas>", "padding": 2,
//   "pages": [{"file": "<atlas>-0.png", "width": 256, "height": 128, "premultiplied": true,
//              "half": {"file": "<atlas>-0-half.png", "width": 128, "height": 64,
//                       "premultiplied": true}}],
//   "pictures": [{"name": "<file stem>", "page": 0, "x": 2, "y": 2, "w": 30, "h": 30,
//                 "sourceW": 30, "sourceH": 30,
//                 "content": {"x": 3, "y": 0, "w": 24, "h": 30}}]
// }
// "content" is the rectangle of the picture's pixels with any alpha, in the picture's own
// pixels (top row first); w and h are 0 for a fully transparent picture. The renderer draws
// only that part of a picture, so its transparent margins cost no fragments.
// Each picture is surrounded by `padding` pixels copied from its own edge, so bilinear
// sampling at the border never picks up a neighbour. Pages are at most max-size square;
// pictures go onto shelves, tallest first. Output is deterministic.
// Pages are stored premultiplied, as the renderer blends them. The half-size level is the
// renderer's own mipmap step (engine/assets/pixels.h), done here so a window showing pictures
// at half size or less reads a quarter of the pixels and does no arithmetic on them.
#include <png.h>
#include <stb/stb_image.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/pixels.h"

namespace fs = std::filesystem;

namespace {

struct Source {
  std::string name;
  fs::path file;
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The bounds of the pixels with alpha above zero; empty (all 0) when there are none.
Rect contentOf(const Source& s) {
  int x0 = s.w, y0 = s.h, x1 = -1, y1 = -1;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x)
      if (s.rgba[(static_cast<size_t>(y) * s.w + x) * 4 + 3] > 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

struct Placement {
  int page = 0, x = 0, y = 0;  // top-left of the picture itself, inside its padding
};

struct Packing {
  std::vector<Placement> places;              // parallel to the sources
  std::vector<std::pair<int, int>> pageUsed;  // furthest x and y used on each page
};

// Pages are cut to what they hold (rounded up to 4 pixels), not to a power of two: a
// full-screen picture would otherwise leave half of a 2048 page empty, and every empty pixel
// is decoded, uploaded and mipmapped all the same.
int pageSideFor(int used) {
  return (std::max(1, used) + 3) / 4 * 4;
}

// Shelves across a page `width` wide; a new page when the next shelf would pass maxHeight.
Packing packShelves(const std::vector<Source>& sources, const std::vector<size_t>& order, int width,
                    int maxHeight, int pad) {
  Packing result;
  result.places.resize(sources.size());
  int page = 0, x = 0, y = 0, shelf = 0;
  result.pageUsed.push_back({0, 0});
  for (size_t index : order) {
    const int cw = sources[index].w + 2 * pad, ch = sources[index].h + 2 * pad;
    if (x + cw > width) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    if (y + ch > maxHeight) {
      ++page;
      x = y = shelf = 0;
      result.pageUsed.push_back({0, 0});
    }
    result.places[index] = {page, x + pad, y + pad};
    x += cw;
    shelf = std::max(shelf, ch);
    auto& used = result.pageUsed[page];
    used.first = std::max(used.first, x);
    used.second = std::max(used.second, y + ch);
  }
  return result;
}

// The `members` of `sources` on the smallest single page when they fit on one, else on
// full-width pages.
Packing pack(const std::vector<Source>& sources, const std::vector<size_t>& members, int maxSize,
             int pad) {
  std::vector<size_t> order = members;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (sources[a].h != sources[b].h) return sources[a].h > sources[b].h;
    if (sources[a].w != sources[b].w) return sources[a].w > sources[b].w;
    return sources[a].name < sources[b].name;
  });
  std::optional<Packing> best;
  long long bestArea = 0;
  int bestSide = 0;
  for (int width = 16; width <= maxSize; width *= 2) {
    bool fitsWidth = true;
    for (size_t i : members) fitsWidth = fitsWidth && sources[i].w + 2 * pad <= width;
    if (!fitsWidth) continue;
    Packing p = packShelves(sources, order, width, maxSize, pad);
    if (p.pageUsed.size() != 1) continue;
    const int w = pageSideFor(p.pageUsed[0].first);
    const int h = pageSideFor(p.pageUsed[0].second);
    const long long area = 1LL * w * h;
    const int side = std::max(w, h);
    if (!best || area < bestArea || (area == bestArea && side < bestSide)) {
      best = std::move(p);
      bestArea = area;
      bestSide = side;
    }
  }
  if (best) return *best;
  return packShelves(sources, order, maxSize, maxSize, pad);
}

// Packs each set of pictures onto pages of its own, then the pictures in no set: pictures one
// scene draws then share pages, and a scene does not load a page for another's pictures.
Packing packSets(const std::vector<Source>& sources, const std::vector<std::vector<size_t>>& sets,
                 int maxSize, int pad) {
  Packing all;
  all.places.resize(sources.size());
  for (const std::vector<size_t>& members : sets) {
    if (members.empty()) continue;
    const Packing one = pack(sources, members, maxSize, pad);
    const int firstPage = static_cast<int>(all.pageUsed.size());
    for (size_t i : members) {
      all.places[i] = one.places[i];
      all.places[i].page += firstPage;
    }
    all.pageUsed.insert(all.pageUsed.end(), one.pageUsed.begin(), one.pageUsed.end());
  }
  return all;
}

// The sets of a --together file: {"pages": [{"for": "why", "pictures": ["name", ...]}, ...]},
// as indices into `sources`, followed by the set of every picture in none. Empty with
// `error` set when the file names a picture twice or one that is not being packed.
std::vector<std::vector<size_t>> readSets(const fs::path& file, const std::vector<Source>& sources,
                                          std::string& error) {
  std::map<std::string, size_t> byName;
  for (size_t i = 0; i < sources.size(); ++i) byName[sources[i].name] = i;
  std::vector<std::vector<size_t>> sets;
  std::vector<bool> placed(sources.size(), false);
  try {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot open it");
    const nlohmann::json doc = nlohmann::json::parse(in);
    for (const auto& set : doc.at("pages")) {
      sets.emplace_back();
      for (const auto& name : set.at("pictures")) {
        const auto it = byName.find(name.get<std::string>());
        if (it == byName.end())
          throw std::runtime_error("no picture named \"" + name.get<std::string>() + "\"");
        if (placed[it->second]) throw std::runtime_error("\"" + it->first + "\" is listed twice");
        placed[it->second] = true;
        sets.back().push_back(it->second);
      }
    }
  } catch (const std::exception& e) {
    error = file.string() + ": " + e.what();
    return {};
  }
  sets.emplace_back();
  for (size_t i = 0; i < sources.size(); ++i)
    if (!placed[i]) sets.back().push_back(i);
  return sets;
}

bool writeFileAtomically(const fs::path& path, const std::string& bytes) {
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  return !ec;
}

void appendBytes(png_structp png, png_bytep data, size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// libpng at its strongest compression with its adaptive row filters: pages are written once
// and read at every start, and the smaller file is both the smaller download and the faster
// read.
bool encodePng(const engine::assets::Image& image, std::string& bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, appendBytes, nullptr);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, image.rgba.data() + static_cast<size_t>(y) * image.width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

int fail(const std::string& message) {
  std::cerr << "atlaspack: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name;
  fs::path outDir, together;
  int maxSize = 2048, pad = 2;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "atlaspack: " << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--name")
      name = value();
    else if (arg == "--out")
      outDir = value();
    else if (arg == "--max-size")
      maxSize = std::atoi(value().c_str());
    else if (arg == "--padding")
      pad = std::atoi(value().c_str());
    else if (arg == "--together")
      together = value();
    else if (arg.starts_with("--"))
      return fail("unknown option " + arg);
    else
      files.emplace_back(arg);
  }
  if (name.empty() || outDir.empty()) {
    std::cerr << "usage: atlaspack --name <atlas> --out <dir> [--max-size N] [--padding N] "
                 "[--together <file.json>] <picture.png>...\n";
    return 2;
  }
  if (maxSize < 16 || pad < 0) return fail("--max-size must be 16 or more, --padding 0 or more");

  std::vector<Source> sources;
  std::map<std::string, fs::path> seen;
  stbi_set_flip_vertically_on_load(0);
  for (const fs::path& file : files) {
    Source s;
    s.name = file.stem().string();
    s.file = file;
    if (auto [it, fresh] = seen.emplace(s.name, file); !fresh)
      return fail("two pictures named \"" + s.name + "\": " + it->second.string() + " and " +
                  file.string());
    int channels = 0;
    uint8_t* pixels = stbi_load(file.string().c_str(), &s.w, &s.h, &channels, 4);
    if (!pixels) return fail("cannot read " + file.string() + ": " + stbi_failure_reason());
    s.rgba.assign(pixels, pixels + static_cast<size_t>(s.w) * s.h * 4);
    stbi_image_free(pixels);
    if (s.w + 2 * pad > maxSize || s.h + 2 * pad > maxSize)
      return fail(file.string() + " (" + std::to_string(s.w) + "x" + std::to_string(s.h) +
                  ") does not fit on a " + std::to_string(maxSize) + "x" + std::to_string(maxSize) +
                  " page with its padding");
    sources.push_back(std::move(s));
  }

  std::vector<std::vector<size_t>> sets(1);
  for (size_t i = 0; i < sources.size(); ++i) sets[0].push_back(i);
  if (!together.empty()) {
    std::string error;
    sets = readSets(together, sources, error);
    if (sets.empty()) return fail(error);
  }
  const Packing packing = packSets(sources, sets, maxSize, pad);
  const int pageCount = sources.empty() ? 0 : static_cast<int>(packing.pageUsed.size());
  std::vector<std::pair<int, int>> pageSize;
  for (int p = 0; p < pageCount; ++p)
    pageSize.push_back({std::min(maxSize, pageSideFor(packing.pageUsed[p].first)),
                        std::min(maxSize, pageSideFor(packing.pageUsed[p].second))});

  std::vector<std::vector<uint8_t>> pages(pageCount);
  for (int p = 0; p < pageCount; ++p)
    pages[p].assign(static_cast<size_t>(pageSize[p].first) * pageSize[p].second * 4, 0);
  for (size_t i = 0; i < sources.size(); ++i) {
    const Source& s = sources[i];
    const Placement& at = packing.places[i];
    std::vector<uint8_t>& page = pages[at.page];
    const int pageW = pageSize[at.page].first;
    // The padding ring repeats the nearest edge pixel (edge extrusion).
    for (int dy = -pad; dy < s.h + pad; ++dy) {
      const int sy = std::clamp(dy, 0, s.h - 1);
      for (int dx = -pad; dx < s.w + pad; ++dx) {
        const int sx = std::clamp(dx, 0, s.w - 1);
        std::memcpy(&page[(static_cast<size_t>(at.y + dy) * pageW + (at.x + dx)) * 4],
                    &s.rgba[(static_cast<size_t>(sy) * s.w + sx) * 4], 4);
      }
    }
  }

  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (ec) return fail("cannot create " + outDir.string() + ": " + ec.message());

  nlohmann::json doc;
  doc["atlas"] = name;
  doc["padding"] = pad;
  doc["pages"] = nlohmann::json::array();
  auto write = [&](const std::string& file, const engine::assets::Image& image) {
    std::string bytes;
    return encodePng(image, bytes) && writeFileAtomically(outDir / file, bytes);
  };
  for (int p = 0; p < pageCount; ++p) {
    const std::string stem = name + "-" + std::to_string(p);
    const auto [w, h] = pageSize[p];
    engine::assets::Image full{w, h, std::move(pages[p])};
    engine::assets::premultiply(full);
    const engine::assets::Image half = engine::assets::halve(full);
    if (!write(stem + ".png", full))
      return fail("cannot write " + (outDir / stem).string() + ".png");
    if (!write(stem + "-half.png", half))
      return fail("cannot write " + (outDir / stem).string() + "-half.png");
    doc["pages"].push_back({{"file", stem + ".png"},
                            {"width", w},
                            {"height", h},
                            {"premultiplied", true},
                            {"half",
                             {{"file", stem + "-half.png"},
                              {"width", half.width},
                              {"height", half.height},
                              {"premultiplied", true}}}});
  }
  // Pages left over from an earlier, larger packing would confuse a reader of the folder.
  for (int p = pageCount;; ++p) {
    const std::string stem = name + "-" + std::to_string(p);
    fs::remove(outDir / (stem + "-half.png"), ec);
    if (!fs::remove(outDir / (stem + ".png"), ec)) break;
  }

  std::vector<size_t> byName(sources.size());
  for (size_t i = 0; i < byName.size(); ++i) byName[i] = i;
  std::sort(byName.begin(), byName.end(),
            [&](size_t a, size_t b) { return sources[a].name < sources[b].name; });
  doc["pictures"] = nlohmann::json::array();
  for (size_t i : byName) {
    const Source& s = sources[i];
    const Placement& at = packing.places[i];
    const Rect content = contentOf(s);
    doc["pictures"].push_back(
        {{"name", s.name},
         {"page", at.page},
         {"x", at.x},
         {"y", at.y},
         {"w", s.w},
         {"h", s.h},
         {"sourceW", s.w},
         {"sourceH", s.h},
         {"content", {{"x", content.x}, {"y", content.y}, {"w", content.w}, {"h", content.h}}}});
  }
  const fs::path jsonPath = outDir / (name + ".json");
  if (!writeFileAtomically(jsonPath, doc.dump(1) + "\n"))
    return fail("cannot write " + jsonPath.string());
  return 0;
}
