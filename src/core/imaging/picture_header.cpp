#include "imaging/picture_header.hpp"

#include <cstdint>

namespace plantora::imaging {

namespace {

std::uint32_t byte_at(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]);
}
std::uint32_t be16(std::string_view b, std::size_t at) {
  return byte_at(b, at) << 8 | byte_at(b, at + 1);
}
std::uint32_t le16(std::string_view b, std::size_t at) {
  return byte_at(b, at) | byte_at(b, at + 1) << 8;
}
std::uint32_t le24(std::string_view b, std::size_t at) {
  return le16(b, at) | byte_at(b, at + 2) << 16;
}
std::uint32_t be32(std::string_view b, std::size_t at) {
  return be16(b, at) << 16 | be16(b, at + 2);
}

std::optional<PictureSize> sized(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) {
    return std::nullopt;
  }
  return PictureSize{width, height};
}

std::optional<PictureSize> png_size(std::string_view b) {
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") {
    return std::nullopt;
  }
  return sized(be32(b, 16), be32(b, 20));
}

bool is_frame_marker(std::uint32_t m) {
  // SOF0 to SOF15, less DHT, JPG and DAC, which share the range.
  return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
}

// Walks the marker segments to the first frame header.
std::optional<PictureSize> jpeg_size(std::string_view b) {
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (byte_at(b, at) != 0xff) {
      return std::nullopt;
    }
    const std::uint32_t marker = byte_at(b, at + 1);
    if (marker == 0xff) { // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) { // no length of their own
      at += 2;
      continue;
    }
    if (marker == 0xd9 || marker == 0xda) { // image data before any frame header
      return std::nullopt;
    }
    const std::uint32_t length = be16(b, at + 2);
    if (length < 2) {
      return std::nullopt;
    }
    if (is_frame_marker(marker)) {
      if (length < 7 || at + 9 > b.size()) {
        return std::nullopt;
      }
      return sized(be16(b, at + 7), be16(b, at + 5));
    }
    at += 2 + length;
  }
  return std::nullopt;
}

std::optional<PictureSize> gif_size(std::string_view b) {
  if (b.size() < 10) {
    return std::nullopt;
  }
  return sized(le16(b, 6), le16(b, 8));
}

std::optional<PictureSize> webp_size(std::string_view b) {
  if (b.size() < 30) {
    return std::nullopt;
  }
  const std::string_view chunk = b.substr(12, 4);
  if (chunk == "VP8 " && b.substr(23, 3) == "\x9d\x01\x2a") {
    return sized(le16(b, 26) & 0x3fff, le16(b, 28) & 0x3fff);
  }
  if (chunk == "VP8L" && byte_at(b, 20) == 0x2f) {
    const std::uint32_t bits = le16(b, 21) | le16(b, 23) << 16;
    return sized((bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1);
  }
  if (chunk == "VP8X") {
    return sized(le24(b, 24) + 1, le24(b, 27) + 1);
  }
  return std::nullopt;
}

} // namespace

bool has_raster_signature(std::string_view b) {
  return b.starts_with("\x89PNG\r\n\x1a\n") || b.starts_with("\xff\xd8") ||
         b.starts_with("GIF87a") || b.starts_with("GIF89a") ||
         (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP");
}

std::optional<PictureSize> raster_header_size(std::string_view b) {
  if (b.starts_with("\x89PNG\r\n\x1a\n")) {
    return png_size(b);
  }
  if (b.starts_with("\xff\xd8")) {
    return jpeg_size(b);
  }
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) {
    return gif_size(b);
  }
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") {
    return webp_size(b);
  }
  return std::nullopt;
}

} // namespace plantora::imaging
