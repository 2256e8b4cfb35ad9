#pragma once
// SVG documents that each embed one picture as a data: URL, spelled in one of the ways the
// renderer still reads as that URL: the embedded-picture check has to see through every one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plantora::testing {

std::string base64(std::string_view bytes);
std::string gzip(std::string_view bytes);
// A PNG signature and header announcing w x h, with no pixels.
std::string png_header(std::uint32_t w, std::uint32_t h);

struct PictureSpelling {
  std::string name;
  std::string svg;
};

// Every spelling of an SVG that draws `png` (the picture's bytes) over its whole 10 x 10 area.
std::vector<PictureSpelling> picture_spellings(std::string_view png);

} // namespace plantora::testing
