#pragma once
// JPEG decoding through libjpeg, its work and memory bounded by the picture.

#include "imaging/rgba_image.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace plantora::platform {

std::expected<imaging::PictureSize, std::string> jpeg_read_size(std::string_view bytes);
// Refuses a JPEG whose scans would go over the picture too often, or that needs more memory
// beside its pixels than they take themselves (at least 512 MiB are always allowed).
std::expected<imaging::RgbaImage, std::string> jpeg_decode_rgba(std::string_view bytes);

} // namespace plantora::platform
