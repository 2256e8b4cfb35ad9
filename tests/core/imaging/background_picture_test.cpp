/*
 * Tests loading a background picture from a file: choosing SVG or raster handling by extension,
 * rendering an SVG within a pixel cap while keeping its units, the error text for each way a load
 * fails, and reading a picture's view box from its header alone. The fixture gives each test its
 * own directory, writes files into it and hands its test renderer and codec to
 * load_background_picture. The codec's decodes count shows which paths never decode pixels, and
 * the renderer's parses count shows an SVG refused before parsing.
 */
#include "imaging/background_picture.hpp"

#include "imaging/picture_file.hpp"
#include "imaging/picture_view_box.hpp"
#include "imaging/test_imaging.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace plantora::imaging {
namespace {

namespace fs = std::filesystem;

class BackgroundPictureTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and test name keep runs and tests from sharing files; TearDown removes the
    // whole directory.
    dir_ = fs::temp_directory_path() /
           ("plantora_bg_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // Every byte of the w x h RGBA buffer is 7 before encoding; the cast to size_t comes before the
  // multiply so the byte count is not computed in 32 bits.
  static std::string raster(std::uint32_t w, std::uint32_t h, RasterFormat format) {
    RgbaImage image{w, h, {}};
    image.pixels.assign(static_cast<std::size_t>(w) * h * 4, 7);
    return TestRasterCodec::encode(image, format);
  }
  std::expected<BackgroundPicture, std::string> load(const std::string& path) {
    return load_background_picture(path, renderer_, codec_);
  }

  fs::path dir_;
  TestSvgRenderer renderer_;
  TestRasterCodec codec_;
};

TEST(PictureExtension, NameRules) {
  struct Case {
    const char* path;
    const char* ext;
  };
  // The extension is the lowercased text after the last dot of the final name; a name that starts
  // with its only dot, "..", a dot only in a directory, a trailing dot, a high byte or a trailing
  // slash all give an empty extension.
  for (const Case c :
       {Case{"/a/plan.SVG", "svg"}, Case{"plan.JPG", "jpg"}, Case{"/a/b/.svg", ""},
        Case{"/a/..", ""}, Case{"/a.d/plan", ""}, Case{"x.tar.GZ", "gz"}, Case{"plan.", ""},
        Case{"plan.gif", "gif"}, Case{"plan.\xff", ""}, Case{"dir/", ""}}) {
    EXPECT_EQ(picture_extension(c.path), c.ext) << c.path;
  }
}

TEST(BackgroundSvgPixels, CapAndFloor) {
  struct Case {
    SvgSize size;
    PictureSize pixels;
  };
  // The scale is 2048 over the larger side, never above 1 nor below 0.1: 4096 gives 0.5, hence
  // 2048x512, while 40000 would give 0.05 and is held at 0.1, hence 4000x10. Half a pixel
  // truncates to 0, and NaN also gives 0.
  for (const Case c :
       {Case{{4096, 1024}, {2048, 512}}, Case{{100, 50}, {100, 50}}, Case{{40000, 100}, {4000, 10}},
        Case{{2048, 2048}, {2048, 2048}}, Case{{0.5f, 10}, {0, 10}}, Case{{NAN, 10}, {0, 10}}}) {
    EXPECT_EQ(background_svg_pixels(c.size), c.pixels) << c.size.width << "x" << c.size.height;
  }
}

TEST_F(BackgroundPictureTest, SvgIsRenderedWithinTheCapAndKeepsItsUnits) {
  auto picture = load(write("plan.SVG", "<svg size='4096,1024'/>"));
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(picture->image.width, 2048u);
  EXPECT_EQ(picture->image.height, 512u);
  EXPECT_EQ(picture->width, 4096.0f);
  EXPECT_EQ(picture->height, 1024.0f);
  // The bitmap is half size but width and height stay in SVG units, so the picture is placed at
  // 4096x1024.
  EXPECT_EQ(renderer_.last_scale, 0.5f);
  // Rendered on transparency.
  EXPECT_EQ(picture->image.pixels[7], 0);
}

TEST_F(BackgroundPictureTest, RasterPictureByExtension) {
  auto picture = load(write("plan.JPG", raster(30, 20, RasterFormat::Jpeg)));
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(picture->image.width, 30u);
  EXPECT_EQ(picture->width, 30.0f);
  EXPECT_EQ(picture->height, 20.0f);
}

TEST_F(BackgroundPictureTest, Failures) {
  write("pipe_target", "");
  const std::string fifo = (dir_ / "fifo.png").string();
  // A named pipe with a raster extension, which the load must refuse as not a regular file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A directory named like an SVG, so reading it as a file fails.
  fs::create_directories(dir_ / "folder.svg");
  struct Case {
    std::string path;
    std::string error;
  };
  // Each error's prefix names the stage that failed: the extension check, the raster load, the SVG
  // read, the SVG parse or making the pixmap. Sides that floor to 0 pixels fail at the pixmap, as
  // in CapAndFloor.
  const Case cases[] = {
      {write("plan.gif", "GIF89a"), "Unsupported image format: gif"},
      {write(".svg", "<svg"), "Unsupported image format: "},
      {write("plan", "<svg"), "Unsupported image format: "},
      {(dir_ / "missing.png").string(), "Failed to load image: No such file or directory"},
      {(dir_ / "missing.svg").string(), "Failed to read SVG file: No such file or directory"},
      {fifo, "Failed to load image: Not a regular file"},
      {(dir_ / "folder.svg").string(), "Failed to read SVG file: Is a directory"},
      {write("bad.svg", "<html/>"), "Failed to parse SVG: not an SVG document"},
      {write("zero.svg", "<svg size='0.5,10'/>"), "Failed to create pixmap"},
      {write("nan.svg", "<svg size='nan,10'/>"), "Failed to create pixmap"},
      // At the 0.1 floor this is still 20000 pixels wide.
      {write("long.svg", "<svg size='200000,100'/>"), "Failed to create pixmap"},
      {write("png_named.jpg", raster(4, 4, RasterFormat::Png)),
       "Failed to load image: not a JPEG file"},
      {write("huge.png", raster(0, 0, RasterFormat::Png).substr(0, 8) +
                             std::string("\x00\x00\x01\x00\x00\x00\x01\x00", 8)),
       "Failed to load image: image too large"},
  };
  for (const Case& c : cases) {
    auto picture = load(c.path);
    ASSERT_FALSE(picture) << c.path;
    EXPECT_EQ(picture.error(), c.error) << c.path;
  }
  // Even the huge PNG is refused from the size its header announces.
  EXPECT_EQ(codec_.decodes, 0); // every one fails before a picture is decoded
}

// An embedded picture is sized from its header before the renderer sees the document.
TEST_F(BackgroundPictureTest, SvgWithAnOversizedEmbeddedPictureIsRefusedUnrendered) {
  // A PNG header announcing 30000 x 30000, base64.
  const std::string png = "iVBORw0KGgoAAAANSUhEUgAAdTAAAHUwCAYAAAA=";
  // The SVG holds only this header, and the check refuses it before the renderer parses anything.
  auto picture =
      load(write("plan.svg", "<svg><image href='data:image/png;base64," + png + "'/></svg>"));
  ASSERT_FALSE(picture);
  EXPECT_EQ(picture.error(),
            "Failed to parse SVG: embedded picture too large (30000 x 30000 pixels)");
  EXPECT_EQ(renderer_.parses, 0);
}

// Memory can run out below the limits; that is the load's failure, never an abort.
TEST_F(BackgroundPictureTest, AllocationFailureIsTheLoadsError) {
  // This codec reports a size inside the limits and then throws bad_alloc on decode, so the load
  // must turn the exception into an error value.
  struct HungryCodec final : RasterCodec {
    std::expected<std::string, std::string> encode_png(const RgbaImage&) const override {
      return "";
    }
    std::expected<PictureSize, std::string> read_size(std::string_view,
                                                      std::optional<RasterFormat>) const override {
      return PictureSize{16000, 16000};
    }
    std::expected<RgbaImage, std::string> decode(std::string_view,
                                                 std::optional<RasterFormat>) const override {
      throw std::bad_alloc();
    }
  } hungry;
  auto picture = load_background_picture(write("big.png", "x"), renderer_, hungry);
  ASSERT_FALSE(picture);
  EXPECT_EQ(picture.error(), "Failed to load image: out of memory");
}

TEST(BackgroundMessages, ShortestNumbers) {
  // 800 prints with no decimals and 812.5 with one.
  EXPECT_EQ(loaded_background_message("/p/plan.svg", 800.0f, 812.5f),
            "Loaded background: /p/plan.svg (800x812.5)");
  EXPECT_EQ(failed_background_message("Unsupported image format: gif"),
            "Failed to load background SVG: Unsupported image format: gif");
}

TEST_F(BackgroundPictureTest, ViewBoxOfAnImportedPicture) {
  struct Case {
    std::string path;
    std::optional<std::pair<float, float>> size;
  };
  // A PNG's first 16 bytes are enough to size it. An SVG is sized from width and height or from
  // its viewBox, and an unreadable width counts as 100. Zero, negative or overflowing sides, text
  // invalid as UTF-8, a raster too large, contents that contradict the extension, an unsupported
  // kind and a missing file all give no size.
  const Case cases[] = {
      {write("photo.png", raster(1920, 1080, RasterFormat::Png).substr(0, 16)), {{1920, 1080}}},
      {write("plan.JPG", raster(5, 6, RasterFormat::Jpeg)), {{5, 6}}},
      {write("plan.svg", "<svg width='800' height='600'/>"), {{800, 600}}},
      {write("box.svg", "<svg viewBox='0 0 40 30'/>"), {{40, 30}}},
      {write("png_named.jpg", raster(5, 6, RasterFormat::Png)), std::nullopt},
      {write("plan.bmp", "BM"), std::nullopt},
      {write("nan.svg", "<svg width='nan' height='600'/>"), {{100, 600}}}, // unreadable: 100
      {write("flat.svg", "<svg width='800' height='0'/>"), std::nullopt},
      // Negative sides keep the view box, as the SVG import refuses them.
      {write("negative.svg", "<svg width='-800' height='600'/>"), std::nullopt},
      {write("float_overflow.svg", "<svg width='1e39' height='10'/>"), std::nullopt},
      {write("latin1.svg", "<svg width='8' height='6'>\xe9</svg>"), std::nullopt},
      {write("huge.png", raster(20000, 2, RasterFormat::Png).substr(0, 16)), std::nullopt},
      {(dir_ / "missing.png").string(), std::nullopt},
  };
  for (const Case& c : cases) {
    auto size = picture_view_box(c.path, codec_);
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.path;
    // The sides are compared only when both sides have a size; the assertion above guarantees they
    // agree on that.
    if (size) {
      EXPECT_EQ(size->width, c.size->first) << c.path;
      EXPECT_EQ(size->height, c.size->second) << c.path;
    }
  }
  // The size comes from the header: nothing was decoded.
  EXPECT_EQ(codec_.decodes, 0);
}

} // namespace
} // namespace plantora::imaging
