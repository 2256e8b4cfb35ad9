// The exports with the real renderer and codecs, checked by outside tools where installed.

#include "exporting/image_export.hpp"
#include "platform/png_jpeg_codec.hpp"
#include "platform/rsvg_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace plantora::platform {
namespace {

namespace fs = std::filesystem;

// What the floor writer makes of an 800 x 500 floor with two rooms and a line.
const char* const floor_svg = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 800 500">
  <rect x="0" y="0" width="800" height="500" fill="#0a0a14"/>
  <rect id="room_1" x="100" y="50" width="200" height="120" fill="#1e1e3ac8" stroke="#4a4a7a" stroke-width="2"/>
  <polygon id="room_2" points="400,100 600,120 500,300" fill="#3a1e1e" stroke="#7a4a4a" stroke-width="2" transform="rotate(15.00 500.00 200.00)"/>
  <line id="line_1" x1="20" y1="480" x2="780" y2="20" stroke="#e0e0e0" stroke-width="3"/>
</svg>
)svg";

// Asks the shell whether the tool is on the path; `command -v` exits with 0 only when it finds it.
bool have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Each test gets its own scratch directory, made in SetUp and removed with all its contents in
// TearDown.
class ImageExportTools : public ::testing::Test {
protected:
  // The page rendered at 96 dpi by a poppler tool, read back with our decoder.
  imaging::RgbaImage render_page(const std::string& tool, const fs::path& pdf) {
    const fs::path out = dir_ / "page";
    // With -singlefile the tool writes one page to `out` with ".png" appended, which is the name
    // read back below.
    const std::string command =
        tool + " -r 96 -singlefile " + pdf.string() + " " + out.string() + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out.string() + ".png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // If the tool failed, the file is missing or empty and the decode fails, so the caller gets an
    // empty image and a failed expectation.
    auto image = codec_.decode(bytes, imaging::RasterFormat::Png);
    EXPECT_TRUE(image) << tool;
    return image ? std::move(*image) : imaging::RgbaImage{};
  }

  // Pixels whose colour differs; with `flat_only`, only where b's 3 x 3 neighbourhood is one
  // colour, away from the edges a resampling renderer blends.
  static std::size_t differing_pixels(const imaging::RgbaImage& a, const imaging::RgbaImage& b,
                                      bool flat_only = false) {
    EXPECT_EQ(a.size(), b.size());
    if (a.pixels.size() != b.pixels.size()) {
      // Mismatched sizes return a count that cannot be zero, so a wrong-sized page never passes as
      // identical.
      return a.pixels.size() + b.pixels.size();
    }
    // Packs red, green and blue into one 24-bit value; alpha is left out, so only colour is
    // compared.
    auto rgb = [](const imaging::RgbaImage& im, std::uint32_t x, std::uint32_t y) {
      const std::uint8_t* p = &im.pixels[(static_cast<std::size_t>(y) * im.width + x) * 4];
      return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    };
    auto flat = [&](std::uint32_t x, std::uint32_t y) {
      // The 3 x 3 window is clipped at the picture's edges: at x 0 it starts at column 0, and at
      // the last row it stops there.
      for (std::uint32_t v = (y == 0 ? 0 : y - 1); v <= std::min(y + 1, b.height - 1); ++v) {
        for (std::uint32_t u = (x == 0 ? 0 : x - 1); u <= std::min(x + 1, b.width - 1); ++u) {
          if (rgb(b, u, v) != rgb(b, x, y)) {
            return false;
          }
        }
      }
      return true;
    };
    std::size_t n = 0;
    for (std::uint32_t y = 0; y < b.height; ++y) {
      for (std::uint32_t x = 0; x < b.width; ++x) {
        // The bool adds one per differing pixel; with `flat_only`, a difference inside a uniform 3
        // x 3 patch of b still counts.
        n += rgb(a, x, y) != rgb(b, x, y) && (!flat_only || flat(x, y));
      }
    }
    return n;
  }

  void SetUp() override {
    // The process id and test name keep concurrent runs and separate tests out of each other's
    // directories.
    dir_ = fs::temp_directory_path() /
           ("plantora_export_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  RsvgRenderer renderer_;
  PngJpegCodec codec_;
  // Built from the two members above it, which are declared and so constructed before it.
  exporting::ImagePorts ports_{renderer_, codec_};
  fs::path dir_;
};

TEST_F(ImageExportTools, PngOfAnEightHundredByFiveHundredFloor) {
  auto png = exporting::svg_to_png(floor_svg, ports_);
  ASSERT_TRUE(png) << png.error();
  auto image = codec_.decode(*png, std::nullopt);
  ASSERT_TRUE(image);
  // The 800 x 500 view box comes out at twice its size in pixels.
  EXPECT_EQ(image->width, 1600u);
  EXPECT_EQ(image->height, 1000u);
  // Every pixel opaque; the dark background shows in a corner.
  bool opaque = true;
  for (std::size_t i = 3; i < image->pixels.size(); i += 4) {
    opaque = opaque && image->pixels[i] == 255;
  }
  EXPECT_TRUE(opaque);
  // The first pixel's red and blue match the background rect's fill, #0a0a14.
  EXPECT_EQ(image->pixels[0], 0x0a);
  EXPECT_EQ(image->pixels[2], 0x14);

  if (!have("pngcheck")) {
    GTEST_SKIP() << "pngcheck is not installed";
  }
  EXPECT_EQ(std::system(("pngcheck -q " + write("floor.png", *png).string()).c_str()), 0);
}

TEST_F(ImageExportTools, PdfIsAcceptedAndShowsThePngsPixels) {
  auto png = exporting::svg_to_png(floor_svg, ports_);
  ASSERT_TRUE(png);
  auto pdf = exporting::png_to_pdf(*png, ports_);
  ASSERT_TRUE(pdf) << pdf.error();
  // The startxref value and the cross-reference entries are pinned byte for byte, so any change in
  // object layout or stream length fails here.
  EXPECT_TRUE(pdf->ends_with("startxref\n4800487\n%%EOF\n"));
  EXPECT_NE(pdf->find("0000000015 00000 n \n0000000064 00000 n \n0000000121 00000 n \n"
                      "0000000252 00000 n \n0000000333 00000 n \n"),
            std::string::npos);
  const fs::path path = write("floor.pdf", *pdf);

  if (!have("qpdf") || !have("pdftoppm") || !have("pdftocairo")) {
    GTEST_SKIP() << "qpdf or poppler-utils is not installed";
  }
  EXPECT_EQ(std::system(("qpdf --check " + path.string() + " >/dev/null").c_str()), 0);

  auto image = codec_.decode(*png, std::nullopt);
  ASSERT_TRUE(image);
  // At 96 dpi the 1200 x 750 point page is the 1600 x 1000 picture again. Cairo copies it pixel
  // for pixel; Splash resamples an image even at 1:1 and blends a little at sharp edges.
  const std::size_t cairo_diff = differing_pixels(render_page("pdftocairo -png", path), *image);
  EXPECT_EQ(cairo_diff, 0u);
  const std::size_t splash_diff =
      differing_pixels(render_page("pdftoppm -png", path), *image, /*flat_only=*/true);
  EXPECT_EQ(splash_diff, 0u);
}

TEST_F(ImageExportTools, OddSizesAndTooNarrowFloors) {
  auto png = exporting::svg_to_png(
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 801 501"/>)", ports_);
  ASSERT_TRUE(png);
  // An odd view box still doubles exactly: 801 x 501 becomes 1602 x 1002 pixels.
  EXPECT_EQ(*codec_.read_size(*png, std::nullopt), (imaging::PictureSize{1602, 1002}));
  auto pdf = exporting::png_to_pdf(*png, ports_);
  ASSERT_TRUE(pdf);
  // 1602 x 1002 pixels at 72 points to 96 pixels is 1201.5 x 751.5 points, written into the
  // MediaBox as 1201 x 751.
  EXPECT_NE(pdf->find("/MediaBox [0 0 1201 751]"), std::string::npos);

  // A quarter-unit-wide view box doubles to half a pixel, which is refused rather than drawn.
  EXPECT_EQ(exporting::svg_to_png(
                R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0.25 500"/>)", ports_)
                .error(),
            "Invalid dimensions");
  auto broken = exporting::svg_to_png("<svg", ports_);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("Failed to parse SVG: ")) << broken.error();
}

TEST_F(ImageExportTools, FloorExports) {
  document::Floor floor("ground", "Ground Floor");
  drawing::Element room;
  room.id = "room_1";
  room.shape = drawing::Rect{100, 50, 200, 120};
  room.style.fill = drawing::Color{30, 30, 58, 200};
  floor.add_element(room);

  auto pdf = exporting::floor_to_pdf(floor, ports_);
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_TRUE(pdf->starts_with("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"));
  EXPECT_NE(pdf->find("/MediaBox [0 0 1200 750]"), std::string::npos);
  EXPECT_TRUE(pdf->ends_with("startxref\n4800487\n%%EOF\n"));

  // The same refusal reaches both floor exports once the floor's view box is too narrow.
  floor.viewbox_width = 0.25f;
  EXPECT_EQ(exporting::floor_to_png(floor, ports_).error(), "Invalid dimensions");
  EXPECT_EQ(exporting::floor_to_pdf(floor, ports_).error(), "Invalid dimensions");
}

} // namespace
} // namespace plantora::platform
