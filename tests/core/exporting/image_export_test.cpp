/*
 * Tests svg_to_png and png_to_pdf through a test renderer and a test codec, whose SVG text gives
 * its size as "size=w,h". svg_to_png checks the size and the pixel limits before any rendering,
 * draws at twice the size over white and encodes the result. png_to_pdf reads the picture's size
 * before decoding, so an oversized header fails with no decode. Each failure is checked by its
 * exact message.
 */
#include "exporting/image_export.hpp"

#include "imaging/test_imaging.hpp"

#include <gtest/gtest.h>

#include <string>

namespace plantora::exporting {
namespace {

using imaging::RasterFormat;
using imaging::TestRasterCodec;
using imaging::TestSvgRenderer;

// Members are built in declaration order, so renderer and codec exist before `ports` is made to
// refer to them.
struct Ports {
  TestSvgRenderer renderer;
  TestRasterCodec codec;
  ImagePorts ports{renderer, codec};
};

// Bytes 4 and 7 are the red and alpha of the second pixel, outside what the test renderer draws,
// so both show the white fill.
TEST(SvgToPng, RendersTwiceTheSizeOnWhite) {
  Ports p;
  auto png = svg_to_png("<svg size=800,500", p.ports);
  ASSERT_TRUE(png) << png.error();
  auto image = p.codec.decode(*png, std::nullopt);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1600u);
  EXPECT_EQ(image->height, 1000u);
  EXPECT_EQ(p.renderer.last_scale, 2.0f);
  // The fill shows where the document draws nothing.
  EXPECT_EQ(image->pixels[4], 255);
  EXPECT_EQ(image->pixels[7], 255);
}

// 801 by 501 doubles to 1602 by 1002 pixels; at 0.75 points a pixel that is 1201.5 by 751.5, cut
// to 1201 by 751.
TEST(SvgToPng, HalfPixelsAreDropped) {
  Ports p;
  auto png = svg_to_png("<svg size=801,501", p.ports);
  ASSERT_TRUE(png);
  auto size = p.codec.read_size(*png, std::nullopt);
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, (imaging::PictureSize{1602, 1002}));

  auto pdf = png_to_pdf(*png, p.ports);
  ASSERT_TRUE(pdf);
  EXPECT_NE(pdf->find("/MediaBox [0 0 1201 751]"), std::string::npos);
}

// None of these inputs may reach the renderer. 10000 doubles to a 20000-pixel side and is refused.
// 8192.5 doubles to 16385, just past 16384 by 16384 in all.
TEST(SvgToPng, Failures) {
  struct Case {
    const char* svg;
    const char* error;
  };
  for (const Case c : {
           Case{"<html>", "Failed to parse SVG: not an SVG document"},
           Case{"<svg size=0.25,500", "Invalid dimensions"},
           Case{"<svg size=800,0", "Invalid dimensions"},
           Case{"<svg size=-5,500", "Invalid dimensions"},
           Case{"<svg size=nan,500", "Invalid dimensions"},
           // Past the pixel limits: 20000 pixels a side, and 16384 x 16384 pixels in all.
           Case{"<svg size=10000,10", "Failed to create pixel buffer"},
           Case{"<svg size=8192,8192.5", "Failed to create pixel buffer"},
           Case{"<svg size=3e9,10", "Failed to create pixel buffer"},
           Case{"<svg size=inf,10", "Failed to create pixel buffer"},
       }) {
    Ports p;
    auto png = svg_to_png(c.svg, p.ports);
    ASSERT_FALSE(png) << c.svg;
    EXPECT_EQ(png.error(), c.error) << c.svg;
    EXPECT_EQ(p.renderer.renders, 0) << c.svg;
  }
}

// 8192 by 10 doubles to 16384 by 20, which is inside both limits.
TEST(SvgToPng, LargestPictureIsMade) {
  Ports p;
  auto png = svg_to_png("<svg size=8192,10", p.ports);
  ASSERT_TRUE(png) << png.error();
}

// A render failure reports the same message as a refused buffer, while an encoder failure appends
// the codec's own text.
TEST(SvgToPng, RendererAndEncoderFailures) {
  Ports p;
  p.renderer.fail_render = true;
  EXPECT_EQ(svg_to_png("<svg", p.ports).error(), "Failed to create pixel buffer");
  p.renderer.fail_render = false;
  p.codec.encode_error = "boom";
  EXPECT_EQ(svg_to_png("<svg", p.ports).error(), "Failed to encode PNG: boom");
}

// The 20000-wide header carries no pixels at all; it must be refused from its size alone, with the
// decode count still zero.
TEST(PngToPdf, DecoderFailuresAndTheSizeCheck) {
  Ports p;
  EXPECT_EQ(png_to_pdf("junk", p.ports).error(), "Failed to load PNG: not a test picture");

  // A header past the limits is refused before the picture is decoded.
  imaging::RgbaImage header_only{20000, 10, {}};
  std::string huge = TestRasterCodec::encode(header_only, RasterFormat::Png);
  EXPECT_EQ(png_to_pdf(huge, p.ports).error(), "Failed to load PNG: image too large");
  EXPECT_EQ(p.codec.decodes, 0);

  // Three bytes cannot fill a 2 by 2 picture, so decoding reports it as truncated.
  imaging::RgbaImage cut{2, 2, {1, 2, 3}};
  EXPECT_EQ(png_to_pdf(TestRasterCodec::encode(cut, RasterFormat::Png), p.ports).error(),
            "Failed to load PNG: truncated picture");
}

TEST(PngToPdf, EmbedsTheDecodedPixels) {
  Ports p;
  // A 1 by 1 picture doubles to 2 by 2; the stream starts with the red first pixel and then white,
  // three bytes each with no alpha.
  auto png = svg_to_png("<svg size=1,1", p.ports);
  ASSERT_TRUE(png);
  auto pdf = png_to_pdf(*png, p.ports);
  ASSERT_TRUE(pdf);
  // The fake draws a red first pixel over white.
  EXPECT_NE(pdf->find(std::string("stream\n\xff\x00\x00\xff\xff\xff", 13)), std::string::npos);
}

} // namespace
} // namespace plantora::exporting
