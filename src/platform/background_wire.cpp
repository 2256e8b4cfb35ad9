/*
 * Encodes and decodes the 17-byte header that the background helper sends before a picture's
 * pixels. The header is the kind byte followed by four little-endian 32-bit fields, and the last
 * two fields carry the float unit sizes bit for bit. A header is read only when its length and
 * kind byte match and pixel_buffer_bytes accepts its size at four bytes a pixel.
 */
#include "platform/background_wire.hpp"

#include "imaging/pixel_limits.hpp"

#include <bit>

namespace plantora::platform {

namespace {

// Least significant byte first, whatever the host's byte order: 0x01020304 appends 04 03 02 01.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The caller must have at + 4 <= bytes.size(); read_wire_header checks the whole length before any
// read.
std::uint32_t get_u32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

} // namespace

std::string wire_picture_header(const imaging::BackgroundPicture& picture) {
  std::string out(1, wire_picture);
  put_u32(out, picture.image.width);
  put_u32(out, picture.image.height);
  put_u32(out, std::bit_cast<std::uint32_t>(picture.width));
  put_u32(out, std::bit_cast<std::uint32_t>(picture.height));
  return out;
}

std::optional<WireHeader> read_wire_header(std::string_view bytes) {
  if (bytes.size() != wire_header_bytes || bytes[0] != wire_picture)
    return std::nullopt;
  // The fields sit at offsets 1, 5, 9 and 13, after the kind byte, and end at byte 17.
  const WireHeader header{get_u32(bytes, 1), get_u32(bytes, 5),
                          std::bit_cast<float>(get_u32(bytes, 9)),
                          std::bit_cast<float>(get_u32(bytes, 13))};
  // A header is refused when pixel_buffer_bytes gives nothing for width x height at 4 bytes a
  // pixel.
  if (!imaging::pixel_buffer_bytes(header.width, header.height, 4))
    return std::nullopt;
  return header;
}

} // namespace plantora::platform
