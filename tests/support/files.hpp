/*
 * Gives tests scratch space on disk and reads whole files and images back into memory. A folder
 * that cannot be made, a file that cannot be opened and an image that cannot be decoded show only
 * as an empty path, empty text and width 0, so a test has to check for these itself.
 */
#pragma once
// Files for the tests: a temporary folder removed afterwards, whole-file reads, and PNG
// images decoded to RGB (libpng).

#include <png.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "services/graphics/raster.hpp"

namespace numlab::testing {

class TempDir {
 public:
  TempDir() {
    std::string name = (std::filesystem::temp_directory_path() / "numlab_test_XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so name is right only after it
    // succeeds.
    if (mkdtemp(name.data()) != nullptr) path = name;
  }
  ~TempDir() {
    // With an error code remove_all reports failure without throwing out of the destructor.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  // A copy would remove the same folder twice.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path path;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  graphics::Rgb at(int x, int y) const {
    // Rows are packed, three bytes a pixel: at width 4, pixel (1, 2) starts at (2 * 4 + 1) * 3 =
    // 27.
    const std::size_t o =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[o], rgb[o + 1], rgb[o + 2]};
  }
};

// Decodes a PNG file; an image of width 0 when it cannot be read.
inline RgbImage read_png(const std::filesystem::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  RgbImage image;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_RGB;
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    image.rgb.clear();
    return image;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  return image;
}

}  // namespace numlab::testing
