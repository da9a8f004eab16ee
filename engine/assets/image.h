// RGBA8 pictures in memory, read from and written to PNG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine::assets {

/// Straight (not premultiplied) RGBA, 4 bytes a pixel, rows top first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool empty() const { return width <= 0 || height <= 0; }
};

/// Any PNG, converted to RGBA. nullopt (and one log line naming the file) on failure.
std::optional<Image> loadPng(const std::filesystem::path& path);
/// The same without logging, safe to call from several threads at once: on failure nullopt,
/// with the reason in `*error` when given.
std::optional<Image> decodePng(const std::filesystem::path& path, std::string* error = nullptr);
/// Writes `image` as an RGBA PNG, creating the folder: a new file renamed over `path`, never
/// written through a link at that name. false (and a log line) on failure.
bool writePng(const std::filesystem::path& path, const Image& image);

}  // namespace engine::assets
