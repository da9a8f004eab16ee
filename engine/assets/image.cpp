#include "engine/assets/image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <string>
#include <system_error>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace engine::assets {

std::optional<Image> decodePng(const std::filesystem::path& path, std::string* error) {
  // stb_image keeps the flip setting per thread when built for threads; 0 is its default.
  int w = 0, h = 0, channels = 0;
  uint8_t* pixels = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    if (error) *error = stbi_failure_reason();
    return std::nullopt;
  }
  Image image{w, h, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(w) * h * 4)};
  stbi_image_free(pixels);
  return image;
}

std::optional<Image> loadPng(const std::filesystem::path& path) {
  // The flag is global to stb; set it each time so another user cannot flip our rows.
  stbi_set_flip_vertically_on_load(0);
  std::string why;
  std::optional<Image> image = decodePng(path, &why);
  if (!image) log("Could not load image " + path.string() + ": " + why);
  return image;
}

bool writePng(const std::filesystem::path& path, const Image& image) {
  if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    log("Could not write image " + path.string() + ": the pixel data does not match " +
        std::to_string(image.width) + "x" + std::to_string(image.height));
    return false;
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::string bytes;
  auto append = [](void* out, void* data, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size_t(size));
  };
  if (!stbi_write_png_to_func(append, &bytes, image.width, image.height, 4, image.rgba.data(),
                              image.width * 4)) {
    log("Could not write image " + path.string() + ": it could not be encoded");
    return false;
  }
  // A new file renamed into place: a link planted at the name is replaced, never followed.
  std::string why;
  if (!files::writeReplacing(path, bytes, &why)) {
    log("Could not write image " + path.string() + " (" + why + ")");
    return false;
  }
  return true;
}

}  // namespace engine::assets
