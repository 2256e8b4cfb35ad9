#pragma once
// Stand-ins for the renderer and the codec in tests: no library, countable calls.
//
// TestSvgRenderer accepts texts starting "<svg" and takes the size from a leading
// "<svg size='W,H'" (else 100 x 100); a picture is its fill colour with a red top-left pixel.
// TestRasterCodec writes its own format: "TESTIMG" + 'P' (PNG) or 'J' (JPEG), width and height as
// 4 bytes each (little-endian), then the RGBA pixels.

#include "imaging/pixel_limits.hpp"
#include "imaging/raster_codec.hpp"
#include "imaging/svg_renderer.hpp"
#include "importing/svg_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace plantora::imaging {

// The size a test document gives in a leading "<svg size='W,H'", else 100 x 100.
inline SvgSize test_svg_size(std::string_view svg) {
  SvgSize size{100.0f, 100.0f};
  if (!svg.starts_with("<svg size="))
    return size;
  const char* p = svg.data() + 10;
  const char* end = svg.data() + svg.size();
  p += p < end && (*p == '\'' || *p == '"') ? 1 : 0; // quoted, so that the text is XML
  auto [q, ec] = std::from_chars(p, end, size.width);
  if (ec == std::errc() && q < end && *q == ',')
    std::from_chars(q + 1, end, size.height);
  return size;
}

// An embedded SVG sized by the import's rule (width and height, else the view box, else 100),
// in place of the renderer's own.
inline std::optional<PictureSize> test_embedded_svg_size(std::string_view svg) {
  const auto size = importing::svg_document_size(svg);
  if (!size) {
    return std::nullopt;
  }
  return PictureSize{truncate_to_u32(static_cast<float>(std::ceil(size->width))),
                     truncate_to_u32(static_cast<float>(std::ceil(size->height)))};
}

class TestSvgRenderer final : public SvgRenderer {
public:
  std::expected<std::unique_ptr<SvgPicture>, std::string>
  parse(std::string_view svg) const override {
    ++parses;
    if (!svg.starts_with("<svg")) {
      return std::unexpected(std::string("not an SVG document"));
    }
    return std::make_unique<Picture>(test_svg_size(svg), *this);
  }
  std::optional<PictureSize> embedded_svg_size(std::string_view svg) const override {
    return test_embedded_svg_size(svg);
  }

  mutable int parses = 0;
  mutable int renders = 0;
  mutable float last_scale = 0.0f;
  bool fail_render = false;

private:
  class Picture final : public SvgPicture {
  public:
    Picture(SvgSize size, const TestSvgRenderer& owner) : size_(size), owner_(owner) {}
    SvgSize size() const override { return size_; }
    std::expected<RgbaImage, std::string> render(std::uint32_t width, std::uint32_t height,
                                                 float scale,
                                                 std::array<std::uint8_t, 4> fill) const override {
      ++owner_.renders;
      owner_.last_scale = scale;
      if (owner_.fail_render) {
        return std::unexpected(std::string("out of memory"));
      }
      RgbaImage image{width, height, {}};
      image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
      for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        std::memcpy(&image.pixels[i], fill.data(), 4);
      }
      const std::uint8_t red[4] = {255, 0, 0, 255};
      std::memcpy(image.pixels.data(), red, 4);
      return image;
    }

  private:
    SvgSize size_;
    const TestSvgRenderer& owner_;
  };
};

class TestRasterCodec final : public RasterCodec {
public:
  static std::string encode(const RgbaImage& image, RasterFormat format) {
    std::string out = "TESTIMG";
    out += format == RasterFormat::Png ? 'P' : 'J';
    for (std::uint32_t v : {image.width, image.height}) {
      for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xff);
      }
    }
    out.append(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size());
    return out;
  }

  std::expected<std::string, std::string> encode_png(const RgbaImage& image) const override {
    if (!encode_error.empty()) {
      return std::unexpected(encode_error);
    }
    return encode(image, RasterFormat::Png);
  }

  std::expected<PictureSize, std::string>
  read_size(std::string_view bytes, std::optional<RasterFormat> format) const override {
    ++size_reads;
    if (bytes.size() < 16 || !bytes.starts_with("TESTIMG")) {
      return std::unexpected(std::string("not a test picture"));
    }
    const RasterFormat actual = bytes[7] == 'P' ? RasterFormat::Png : RasterFormat::Jpeg;
    if (format && *format != actual) {
      return std::unexpected(
          std::string(*format == RasterFormat::Png ? "not a PNG file" : "not a JPEG file"));
    }
    auto u32 = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (int i = 0; i < 4; ++i) {
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
      }
      return v;
    };
    return PictureSize{u32(8), u32(12)};
  }

  std::expected<RgbaImage, std::string> decode(std::string_view bytes,
                                               std::optional<RasterFormat> format) const override {
    ++decodes;
    auto size = read_size(bytes, format);
    --size_reads;
    if (!size) {
      return std::unexpected(size.error());
    }
    const auto need = pixel_buffer_bytes(size->width, size->height, 4);
    if (!need) {
      return std::unexpected(std::string(picture_too_large));
    }
    if (bytes.size() - 16 != *need) {
      return std::unexpected(std::string("truncated picture"));
    }
    RgbaImage image{size->width, size->height, {}};
    image.pixels.assign(bytes.begin() + 16, bytes.end());
    return image;
  }

  std::string encode_error;
  mutable int size_reads = 0;
  mutable int decodes = 0;
};

} // namespace plantora::imaging
