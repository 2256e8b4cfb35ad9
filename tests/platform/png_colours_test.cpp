// Every PNG colour type and depth decodes to the samples it holds: no gamma change, 16-bit
// samples scaled to 8 bits, palettes, transparency and interlacing resolved.
#include "platform/png_jpeg_codec.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <vector>

namespace plantora::platform {
namespace {

// Which colour chunk, if any, the encoder adds to the test picture.
enum class ColourChunk { None, Srgb, Gama };

struct TestPng {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  int color_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  // Sub-byte depths hold one small value per entry: at 2 bits, 2 is a valid grey sample, 3 is the
  // largest.
  std::vector<std::uint16_t> samples; // row after row, one value per sample, at the bit depth
  std::vector<png_color> palette;
  std::vector<png_byte> trns_alpha;        // palette transparency
  std::optional<png_color_16> trns_colour; // grey or RGB transparency
  ColourChunk chunk = ColourChunk::None;
  bool interlaced = false;
};

TestPng test_png(std::uint32_t width, std::uint32_t height, int color_type, int bit_depth,
                 std::vector<std::uint16_t> samples) {
  TestPng s;
  s.width = width;
  s.height = height;
  s.color_type = color_type;
  s.bit_depth = bit_depth;
  s.samples = std::move(samples);
  return s;
}

// libpng's write callback: the io pointer is the output string set in `encode`, so each block is
// appended to it.
void append(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}

// Packs the samples of one row at its depth, big-endian, as PNG stores them.
std::vector<png_byte> packed_row(const TestPng& s, std::size_t row) {
  // Palette and grey pictures fall through to one channel a pixel, as the palette index or grey
  // level.
  const int channels = s.color_type == PNG_COLOR_TYPE_RGB          ? 3
                       : s.color_type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : s.color_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                   : 1;
  const std::size_t per_row = s.width * channels;
  // Bytes per row are the row's bits rounded up: three 4-bit samples make 12 bits, so 2 bytes.
  std::vector<png_byte> out((per_row * s.bit_depth + 7) / 8);
  for (std::size_t i = 0; i < per_row; ++i) {
    const std::uint16_t v = s.samples.at(row * per_row + i);
    if (s.bit_depth == 16) {
      out[i * 2] = static_cast<png_byte>(v >> 8);
      out[i * 2 + 1] = static_cast<png_byte>(v & 0xff);
    } else if (s.bit_depth == 8) {
      out[i] = static_cast<png_byte>(v);
    } else {
      const std::size_t bit = i * s.bit_depth;
      // Sub-byte samples fill each byte from its high bits down: at depth 2 the second sample sits
      // at bit 2 and is shifted left by 8 - 2 - 2 = 4.
      out[bit / 8] |= static_cast<png_byte>(v << (8 - s.bit_depth - bit % 8));
    }
  }
  return out;
}

// Written by libpng's own encoder.
std::string encode(const TestPng& s) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::vector<png_byte>> rows;
  for (std::size_t y = 0; y < s.height; ++y) {
    rows.push_back(packed_row(s, y));
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) {
    pointers.push_back(r.data());
  }
  // libpng reports errors by longjmp back here; the struct is freed and an empty string returned,
  // which then fails to decode.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng refused the test picture";
    return {};
  }
  // Output goes through `append` into `out` rather than to a file.
  png_set_write_fn(png, &out, append, nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.color_type,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) {
    png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  }
  if (!s.trns_alpha.empty() || s.trns_colour) {
    // One tRNS call carries either palette alphas or a key colour; the unused one is passed as
    // null.
    png_color_16 colour = s.trns_colour.value_or(png_color_16{});
    png_set_tRNS(png, info, s.trns_alpha.empty() ? nullptr : s.trns_alpha.data(),
                 static_cast<int>(s.trns_alpha.size()), s.trns_colour ? &colour : nullptr);
  }
  if (s.chunk == ColourChunk::Srgb) {
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  } else if (s.chunk == ColourChunk::Gama) {
    png_set_gAMA_fixed(png, info, 45455);
  }
  png_write_info(png, info);
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Encodes with libpng, decodes with the codec under test with the format given as PNG, and checks
// the size before the samples are compared.
std::vector<std::uint8_t> decoded(const TestPng& png) {
  const std::string bytes = encode(png);
  auto image = PngJpegCodec().decode(bytes, imaging::RasterFormat::Png);
  if (!image) {
    ADD_FAILURE() << image.error();
    return {};
  }
  EXPECT_EQ(image->size(), (imaging::PictureSize{png.width, png.height}));
  return image->pixels;
}

using Pixels = std::vector<std::uint8_t>;

TEST(PngColours, SixteenBitSamplesKeepTheirHighByteWithoutGamma) {
  for (ColourChunk chunk : {ColourChunk::None, ColourChunk::Srgb, ColourChunk::Gama}) {
    SCOPED_TRACE(static_cast<int>(chunk));
    TestPng rgb =
        test_png(2, 1, PNG_COLOR_TYPE_RGB, 16, {0x8000, 0x4000, 0xC000, 0xFFFF, 0x0000, 0x01FF});
    rgb.chunk = chunk;
    // Each 16-bit sample keeps only its high byte: 0x01FF gives 1, not the 2 rounding would give,
    // and RGB gets an opaque alpha of 255.
    EXPECT_EQ(decoded(rgb), (Pixels{128, 64, 192, 255, 255, 0, 1, 255}));

    TestPng grey_alpha =
        test_png(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x8000, 0x4000, 0xFFFF, 0x0000});
    grey_alpha.chunk = chunk;
    // Grey with alpha spreads the grey into red, green and blue and keeps the alpha's high byte.
    EXPECT_EQ(decoded(grey_alpha), (Pixels{128, 128, 128, 64, 255, 255, 255, 0}));
  }
}

TEST(PngColours, EightBitPalettesAndTransparencyStayExact) {
  struct Case {
    const char* name;
    TestPng png;
    Pixels expected;
  };
  TestPng palette = test_png(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0, 1, 2});
  palette.palette = {{255, 0, 0}, {0, 200, 0}, {10, 20, 30}};
  // Only two alphas for three entries, so the third is left fully opaque.
  palette.trns_alpha = {255, 100}; // the third entry stays opaque
  TestPng grey_key = test_png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 8});
  // The grey field is the key, so the first pixel, grey 7, decodes with alpha 0 and the second
  // keeps 255.
  grey_key.trns_colour = png_color_16{0, 0, 0, 0, 7};
  TestPng rgb_key = test_png(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 1, 2, 4});
  rgb_key.trns_colour = png_color_16{0, 1, 2, 3, 0};
  TestPng srgb = test_png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {200, 100, 50, 25});
  srgb.chunk = ColourChunk::Srgb;
  TestPng gama = srgb;
  gama.chunk = ColourChunk::Gama;
  // Low depths are scaled up to 8 bits: 1 bit of 1 is 255, 2 bits of 2 is 2 x 85 = 170, 4 bits of
  // 8 is 8 x 17 = 136.
  const Case cases[] = {
      {"rgb",
       test_png(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}),
       {1, 2, 3, 255, 250, 251, 252, 255}},
      {"rgba", test_png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {9, 8, 7, 6}), {9, 8, 7, 6}},
      {"rgba sRGB", srgb, {200, 100, 50, 25}},
      {"rgba gAMA", gama, {200, 100, 50, 25}},
      {"grey", test_png(1, 1, PNG_COLOR_TYPE_GRAY, 8, {77}), {77, 77, 77, 255}},
      {"grey alpha", test_png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {77, 5}), {77, 77, 77, 5}},
      {"grey 1-bit",
       test_png(2, 1, PNG_COLOR_TYPE_GRAY, 1, {1, 0}),
       {255, 255, 255, 255, 0, 0, 0, 255}},
      {"grey 2-bit", test_png(1, 1, PNG_COLOR_TYPE_GRAY, 2, {2}), {170, 170, 170, 255}},
      {"grey 4-bit", test_png(1, 1, PNG_COLOR_TYPE_GRAY, 4, {8}), {136, 136, 136, 255}},
      {"palette tRNS", palette, {255, 0, 0, 255, 0, 200, 0, 100, 10, 20, 30, 255}},
      {"grey tRNS", grey_key, {7, 7, 7, 0, 8, 8, 8, 255}},
      {"rgb tRNS", rgb_key, {1, 2, 3, 0, 1, 2, 4, 255}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decoded(c.png), c.expected) << c.name;
  }
}

TEST(PngColours, InterlacedPicturesComeOutWhole) {
  for (int depth : {8, 16}) {
    // 9 x 7 is not a multiple of 8 in either direction, so several interlace passes are partial.
    TestPng s = test_png(9, 7, PNG_COLOR_TYPE_RGB_ALPHA, depth, {});
    s.interlaced = true;
    Pixels expected;
    for (std::uint32_t i = 0; i < s.width * s.height * 4; ++i) {
      const auto v = static_cast<std::uint8_t>(i * 37 + 11);
      expected.push_back(v);
      // At 16 bits each sample is v x 257, whose high byte is v, so both depths must decode to the
      // same 8-bit values.
      s.samples.push_back(depth == 16 ? static_cast<std::uint16_t>(v * 257) : v);
    }
    EXPECT_EQ(decoded(s), expected) << depth;
  }
}

} // namespace
} // namespace plantora::platform
