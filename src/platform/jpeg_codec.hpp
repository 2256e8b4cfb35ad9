#pragma once
// JPEG decoding through TurboJPEG.

#include "imaging/rgba_image.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace plantora::platform {

std::expected<imaging::PictureSize, std::string> jpeg_read_size(std::string_view bytes);
std::expected<imaging::RgbaImage, std::string> jpeg_decode_rgba(std::string_view bytes);

} // namespace plantora::platform
