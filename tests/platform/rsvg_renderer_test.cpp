/*
 * Checks the rsvg-backed renderer on whole SVG documents held in memory: the size it reports for a
 * document from its width, height and viewBox, that unreadable input gives a non-empty error text,
 * where and how a render lands on the requested pixel grid, and that referenced image files are
 * not drawn. Each test first calls parse() on the bytes, then reads size() from the returned
 * picture or calls render(width, height, scale, fill) on it and inspects the RGBA pixel rows.
 */
#include "platform/rsvg_renderer.hpp"

#include "platform/png_codec.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace plantora::platform {
namespace {

// The cases cover the sizing rules as this test expects them: a viewBox alone gives its own width
// and height, including a fractional one. Explicit width and height win over the viewBox. Absolute
// units convert at 96 pixels to the inch, so 2in is 192, and 25.4mm and 72pt are both 96.
// Percentages fall back to the viewBox size. A document with none of these attributes reports 100
// x 100.
TEST(RsvgRenderer, DocumentSize) {
  struct Case {
    const char* attributes;
    float width;
    float height;
  };
  for (const Case c : {
           Case{R"(viewBox="0 0 800 500")", 800, 500},
           Case{R"(viewBox="0 0 0.25 500")", 0.25f, 500},
           Case{R"(width="640" height="480" viewBox="0 0 10 10")", 640, 480},
           Case{R"(width="2in" height="1in")", 192, 96},
           Case{R"(width="25.4mm" height="72pt")", 96, 96},
           Case{R"(width="100%" height="100%" viewBox="0 0 30 40")", 30, 40},
           Case{"", 100, 100},
       }) {
    // The attributes are spliced into an otherwise empty, self-closing root element, so only they
    // decide the size.
    const std::string svg =
        std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.attributes + "/>";
    auto picture = RsvgRenderer().parse(svg);
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_FLOAT_EQ((*picture)->size().width, c.width) << c.attributes;
    EXPECT_FLOAT_EQ((*picture)->size().height, c.height) << c.attributes;
  }
}

TEST(RsvgRenderer, ParseErrorsAreTheParsersText) {
  // Covers empty input, unterminated markup, non-XML text and well-formed XML that is not SVG.
  // Each must fail with some message rather than an empty string.
  for (const char* text : {"", "<svg", "not xml at all", "<html/>"}) {
    auto picture = RsvgRenderer().parse(text);
    ASSERT_FALSE(picture) << text;
    EXPECT_FALSE(picture.error().empty()) << text;
  }
}

TEST(RsvgRenderer, ScalesFromTheTopLeftOntoTheFill) {
  // The left half of a 4 x 2 view box is red; at scale 2 the left 4 of 8 columns are red.
  auto picture =
      RsvgRenderer().parse(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 2">)"
                           R"(<rect x="0" y="0" width="2" height="2" fill="#ff0000"/></svg>)");
  ASSERT_TRUE(picture);
  // The 8 x 4 target is exactly the 4 x 2 view box at scale 2. The white fill shows wherever the
  // red rect does not cover.
  auto image = (*picture)->render(8, 4, 2.0f, {255, 255, 255, 255});
  ASSERT_TRUE(image) << image.error();
  ASSERT_EQ(image->pixels.size(), 8u * 4 * 4);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      // Pixels are packed RGBA, row after row, so the pixel at (x, y) starts at byte (y * 8 + x) *
      // 4.
      const std::uint8_t* p = &image->pixels[(y * 8 + x) * 4];
      const std::uint8_t g = x < 4 ? 0 : 255;
      EXPECT_EQ(p[0], 255);
      EXPECT_EQ(p[1], g) << x << "," << y;
      EXPECT_EQ(p[2], g) << x << "," << y;
      EXPECT_EQ(p[3], 255);
    }
  }
}

TEST(RsvgRenderer, TranslucentPixelsComeOutUnmultiplied) {
  auto picture = RsvgRenderer().parse(
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 2 2">)"
      R"(<rect width="2" height="2" fill="#3366cc" fill-opacity="0.5"/></svg>)");
  ASSERT_TRUE(picture);
  // The fill is fully transparent, so every covered pixel's alpha comes from fill-opacity alone.
  auto image = (*picture)->render(2, 2, 1.0f, {0, 0, 0, 0});
  ASSERT_TRUE(image);
  const std::uint8_t* p = image->pixels.data();
  // Half opacity gives an alpha of about 128. If the colour channels were left premultiplied, they
  // would be roughly halved, for example 0x33 would become about 0x19. The test instead expects
  // the original colour back, within 2 for rounding.
  EXPECT_NEAR(p[3], 128, 1);
  EXPECT_NEAR(p[0], 0x33, 2);
  EXPECT_NEAR(p[1], 0x66, 2);
  EXPECT_NEAR(p[2], 0xcc, 2);
}

TEST(RsvgRenderer, NothingOutsideTheBytesIsLoaded) {
  // A red picture on disk must not be fetched: the green rect under it stays visible.
  imaging::RgbaImage red{2, 2, {}};
  for (int i = 0; i < 4; ++i) {
    red.pixels.insert(red.pixels.end(), {255, 0, 0, 255});
  }
  // The red PNG is written to a real file, and the document points at it both by an absolute file
  // URL and by a bare relative name.
  const auto path = std::filesystem::temp_directory_path() / "plantora_rsvg_red.png";
  std::ofstream(path, std::ios::binary) << *png_encode_rgba(red);
  auto picture = RsvgRenderer().parse(
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
      R"( viewBox="0 0 2 2"><rect width="2" height="2" fill="#00ff00"/>)"
      R"(<image width="2" height="2" xlink:href="file://)" +
      path.string() +
      R"("/><image width="2" height="2" xlink:href="plantora_rsvg_red.png"/>)"
      R"(</svg>)");
  std::filesystem::remove(path);
  ASSERT_TRUE(picture);
  auto image = (*picture)->render(2, 2, 1.0f, {0, 0, 0, 0});
  ASSERT_TRUE(image);
  // Byte 1 is the first pixel's green channel and byte 0 its red channel. Green 255 with red 0
  // means neither image reference painted over the green rect.
  EXPECT_EQ(image->pixels[1], 255);
  EXPECT_EQ(image->pixels[0], 0);
}

} // namespace
} // namespace plantora::platform
