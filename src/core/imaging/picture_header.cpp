#include "imaging/picture_header.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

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

// Data sub-blocks, each led by its length, up to the empty one; the position after it, or past
// the end when they are cut short.
std::size_t after_sub_blocks(std::string_view b, std::size_t at) {
  while (at < b.size()) {
    const std::uint32_t length = byte_at(b, at);
    at += 1 + length;
    if (length == 0) {
      return at;
    }
  }
  return b.size() + 1;
}

struct JpegComponent {
  std::uint32_t id = 0;
  std::uint64_t blocks = 0;
  std::uint64_t coefficient_bytes = 0;
  std::uint64_t sample_bytes = 0;
};

std::uint64_t rounded_up(std::uint64_t value, std::uint32_t unit) {
  return (value + unit - 1) / unit * unit;
}

std::uint64_t blocks_across(std::uint64_t pixels, std::uint32_t factor, std::uint32_t largest) {
  const std::uint64_t samples = (pixels * factor + largest - 1) / largest;
  return (samples + 7) / 8;
}

// The components of a frame header and their blocks, as the decoder lays them out.
std::optional<std::vector<JpegComponent>> jpeg_components(std::string_view b, std::size_t at,
                                                          std::uint32_t length) {
  if (length < 8) {
    return std::nullopt;
  }
  const std::uint64_t height = be16(b, at + 5);
  const std::uint64_t width = be16(b, at + 7);
  const std::uint32_t count = byte_at(b, at + 9);
  if (count == 0 || length < 8 + 3 * count || width == 0 || height == 0) {
    return std::nullopt;
  }
  const auto h_of = [&](std::uint32_t i) { return byte_at(b, at + 11 + 3 * i) >> 4; };
  const auto v_of = [&](std::uint32_t i) { return byte_at(b, at + 11 + 3 * i) & 15; };
  std::uint32_t max_h = 1;
  std::uint32_t max_v = 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (h_of(i) == 0 || v_of(i) == 0) {
      return std::nullopt;
    }
    max_h = std::max(max_h, h_of(i));
    max_v = std::max(max_v, v_of(i));
  }
  // A component at half the height (and full or half the width) is smoothed up with the sample
  // rows above and below each row of blocks: every component then keeps ten rows for eight.
  bool context_rows = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    context_rows =
        context_rows || (v_of(i) * 2 == max_v && (h_of(i) == max_h || h_of(i) * 2 == max_h));
  }
  std::vector<JpegComponent> components;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t h = h_of(i);
    const std::uint32_t v = v_of(i);
    const std::uint64_t wide = blocks_across(width, h, max_h);
    const std::uint64_t high = blocks_across(height, v, max_v);
    // Its row of blocks of samples, and, for a subsampled one, a row group of its samples
    // brought up to the picture's size.
    const std::uint64_t rows = (context_rows ? 10 : 8) * v;
    const std::uint64_t upsampled = h == max_h && v == max_v ? 0 : max_v * rounded_up(width, max_h);
    components.push_back({byte_at(b, at + 10 + 3 * i), wide * high,
                          rounded_up(wide, h) * rounded_up(high, v) * 128,
                          rows * wide * 8 + upsampled});
  }
  return components;
}

// The first marker after a scan's entropy-coded data: stuffed zeros and restart markers belong
// to the data.
std::size_t after_entropy_data(std::string_view b, std::size_t at) {
  while (at + 1 < b.size()) {
    if (byte_at(b, at) == 0xff) {
      const std::uint32_t next = byte_at(b, at + 1);
      if (next != 0x00 && next != 0xff && (next < 0xd0 || next > 0xd7)) {
        return at;
      }
    }
    ++at;
  }
  return b.size();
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

void for_each_gif_frame(std::string_view b, const std::function<bool(PictureSize)>& frame) {
  if (b.size() < 13) {
    return;
  }
  const std::uint32_t screen_flags = byte_at(b, 10);
  std::size_t at = 13 + ((screen_flags & 0x80) != 0 ? 3u << ((screen_flags & 7) + 1) : 0u);
  while (at < b.size()) {
    const std::uint32_t introducer = byte_at(b, at);
    if (introducer == 0x21) { // an extension: its label, then its data
      at = after_sub_blocks(b, at + 2);
    } else if (introducer == 0x2c) { // an image: its descriptor, colours, code size and data
      if (at + 10 > b.size()) {
        return;
      }
      const std::uint32_t width = le16(b, at + 5);
      const std::uint32_t height = le16(b, at + 7);
      if (width != 0 && height != 0 && !frame(PictureSize{width, height})) {
        return;
      }
      const std::uint32_t flags = byte_at(b, at + 9);
      at += 10 + ((flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0u);
      at = after_sub_blocks(b, at + 1);
    } else {
      return; // the trailer, or a block the decoder stops at
    }
  }
}

std::optional<JpegScans> jpeg_scans(std::string_view b) {
  std::optional<std::vector<JpegComponent>> components;
  JpegScans found;
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (byte_at(b, at) != 0xff || byte_at(b, at + 1) == 0xff) {
      ++at; // stray bytes and fill, which the decoder skips
      continue;
    }
    const std::uint32_t marker = byte_at(b, at + 1);
    if (marker == 0xd9) {
      break;
    }
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
      at += 2;
      continue;
    }
    const std::uint32_t length = be16(b, at + 2);
    if (length < 2 || at + 2 + length > b.size()) {
      break;
    }
    if (is_frame_marker(marker) && !components) {
      components = jpeg_components(b, at, length);
      if (!components) {
        return std::nullopt;
      }
      for (const JpegComponent& c : *components) {
        found.blocks += c.blocks;
        found.coefficient_bytes += c.coefficient_bytes;
        found.sample_bytes += c.sample_bytes;
      }
      found.progressive = (marker & 3) == 2; // SOF2, SOF6, SOF10, SOF14
      found.whole_picture_held = found.progressive;
    } else if (marker == 0xda) {
      if (!components) {
        return std::nullopt;
      }
      const std::uint32_t count = length > 2 ? byte_at(b, at + 4) : 0;
      if (found.scans++ == 0 && count < components->size()) {
        found.whole_picture_held = true;
      }
      for (std::uint32_t i = 0; i < count && 5 + 2 * i < length; ++i) {
        for (const JpegComponent& c : *components) {
          if (c.id == byte_at(b, at + 5 + 2 * i)) {
            found.block_visits += c.blocks;
            break;
          }
        }
      }
      at = after_entropy_data(b, at + 2 + length);
      continue;
    }
    at += 2 + length;
  }
  if (!components) {
    return std::nullopt;
  }
  return found;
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
