/*
 * Declares PNG encoding of RGBA pictures and reading a PNG's size or pixels as RGBA, each
 * reporting failure as a message.
 */
#pragma once
// PNG through libpng's simplified interface.

#include "imaging/rgba_image.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace plantora::platform {

std::expected<std::string, std::string> png_encode_rgba(const imaging::RgbaImage& image);
std::expected<imaging::PictureSize, std::string> png_read_size(std::string_view bytes);
std::expected<imaging::RgbaImage, std::string> png_decode_rgba(std::string_view bytes);

} // namespace plantora::platform
