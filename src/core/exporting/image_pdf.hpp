#pragma once
// The one-page PDF 1.4 file that holds a picture as one uncompressed RGB image, byte for byte.

#include "imaging/rgba_image.hpp"

#include <cstdint>
#include <string>

namespace plantora::exporting {

// Page size in points of a picture of `pixels` at 96 pixels per inch, 72 points per inch.
std::int32_t pdf_page_points(std::uint32_t pixels);

// The PDF of an opaque picture (alpha dropped). The caller has bounded the picture's size.
std::string image_to_pdf(const imaging::RgbaImage& image);

} // namespace plantora::exporting
