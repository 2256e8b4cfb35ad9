#pragma once
// A picture in memory: straight (unmultiplied) 8-bit RGBA, rows from the top.

#include <cstdint>
#include <vector>

namespace plantora::imaging {

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const PictureSize&) const = default;
};

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels; // width * height * 4 bytes: r, g, b, a

  PictureSize size() const { return {width, height}; }
};

} // namespace plantora::imaging
