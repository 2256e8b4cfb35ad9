/*
 * Exercises the PNG and JPEG codec against libpng, TurboJPEG, zlib and outside tools. Test
 * pictures are built in memory: a gradient encoded both ways, progressive JPEGs with their last
 * scan repeated, ink JPEGs made from known colours, and hand-built headers that announce huge
 * sizes with no data behind them. Decoded pixels are compared with the source, with TurboJPEG's
 * own output, or with known colour cells. The limit tests pass only headers, so a refusal has to
 * come from the sizes read before any pixel buffer is allocated.
 */
#include "platform/png_jpeg_codec.hpp"

#include "imaging/pixel_limits.hpp"

#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace plantora::platform {
namespace {

using imaging::RasterFormat;
using imaging::RgbaImage;

// Every channel varies with x or y, so a lost row, column or channel shows up; the casts wrap, so
// x * 7 for x 37 gives 3.
RgbaImage gradient(std::uint32_t w, std::uint32_t h) {
  RgbaImage image{w, h, {}};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // Red steps by 7 a column, green by 13 a row, and blue by their sum.
      image.pixels.push_back(static_cast<std::uint8_t>(x * 7));
      image.pixels.push_back(static_cast<std::uint8_t>(y * 13));
      image.pixels.push_back(static_cast<std::uint8_t>(x + y));
      image.pixels.push_back(static_cast<std::uint8_t>(255 - x)); // alpha survives too
    }
  }
  return image;
}

// A baseline JPEG of the gradient at quality 95 with no chroma subsampling, written by TurboJPEG.
std::string jpeg_of(std::uint32_t w, std::uint32_t h) {
  const RgbaImage image = gradient(w, h);
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(tj, image.pixels.data(), static_cast<int>(w), 0, static_cast<int>(h),
                        TJPF_RGBA, &out, &size, TJSAMP_444, 95, 0),
            0);
  std::string bytes(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(tj);
  return bytes;
}

// A PNG signature, a valid IHDR chunk announcing w x h and an empty IDAT chunk.
std::string png_header(std::uint32_t w, std::uint32_t h) {
  std::string ihdr = "IHDR";
  for (std::uint32_t v : {w, h}) {
    // Width and height are written big-endian, most significant byte first, as PNG stores them.
    for (int shift = 24; shift >= 0; shift -= 8) {
      ihdr += static_cast<char>((v >> shift) & 0xff);
    }
  }
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  // The chunk CRC covers the type and the data but not the length, so it starts at the "IHDR"
  // bytes.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), ihdr.size());
  std::string out = "\x89PNG\r\n\x1a\n";
  out += std::string("\x00\x00\x00\x0d", 4) + ihdr;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += static_cast<char>((crc >> shift) & 0xff);
  }
  // An empty IDAT: the header ends there.
  out += std::string("\x00\x00\x00\x00IDAT\x35\xaf\x06\x1e", 12);
  return out;
}

TEST(PngCodec, RoundTripKeepsEveryByte) {
  PngJpegCodec codec;
  const RgbaImage image = gradient(37, 11);
  // The encoder's output must carry the PNG signature, and its header's depth and colour type sit
  // at fixed offsets.
  auto png = codec.encode_png(image);
  ASSERT_TRUE(png) << png.error();
  EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png->substr(24, 2), std::string("\x08\x06", 2)); // bit depth 8, colour type 6

  // Both with no format hint and with PNG named, the size and every pixel byte, alpha included,
  // must survive.
  for (auto format : {std::optional<RasterFormat>{}, std::optional{RasterFormat::Png}}) {
    auto size = codec.read_size(*png, format);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (imaging::PictureSize{37, 11}));
    auto back = codec.decode(*png, format);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->pixels, image.pixels);
  }
}

TEST(PngCodec, PngcheckAcceptsOurPng) {
  if (std::system("command -v pngcheck >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "pngcheck is not installed";
  }
  auto png = PngJpegCodec().encode_png(gradient(64, 40));
  ASSERT_TRUE(png);
  // A fixed name in the temp directory, removed after the check.
  const auto path = std::filesystem::temp_directory_path() / "plantora_codec_test.png";
  std::ofstream(path, std::ios::binary) << *png;
  EXPECT_EQ(std::system(("pngcheck -q " + path.string()).c_str()), 0);
  std::filesystem::remove(path);
}

TEST(JpegCodec, DecodesToRgba) {
  PngJpegCodec codec;
  const std::string jpeg = jpeg_of(40, 30);
  auto size = codec.read_size(jpeg, std::nullopt);
  ASSERT_TRUE(size) << size.error();
  EXPECT_EQ(*size, (imaging::PictureSize{40, 30}));
  auto image = codec.decode(jpeg, RasterFormat::Jpeg);
  ASSERT_TRUE(image) << image.error();
  ASSERT_EQ(image->pixels.size(), 40u * 30 * 4);
  const RgbaImage original = gradient(40, 30);
  for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
    EXPECT_EQ(image->pixels[i + 3], 255); // JPEG has no alpha
    // Only red is compared, within 12, since lossy compression moves values; alpha must come back
    // opaque.
    EXPECT_NEAR(image->pixels[i], original.pixels[i], 12) << i;
  }
}

// Reads a whole file from the test fixture directory; a missing file gives an empty string.
std::string fixture(const char* name) {
  std::ifstream in(std::filesystem::path(PLANTORA_TEST_DIR) / "fixtures" / "pictures" / name,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Red, green, blue, white over black, grey, yellow, cyan, each 8 x 8 pixels.
constexpr std::uint8_t print_colours[8][3] = {{255, 0, 0},     {0, 255, 0},  {0, 0, 255},
                                              {255, 255, 255}, {0, 0, 0},    {127, 127, 127},
                                              {255, 255, 0},   {0, 255, 255}};

// The picture is 4 cells across and 2 down; each colour is read at its cell's centre, away from
// edges that compression blurs.
void expect_print_colours(const RgbaImage& image, std::uint32_t cell) {
  ASSERT_EQ(image.size(), (imaging::PictureSize{4 * cell, 2 * cell}));
  for (int i = 0; i < 8; ++i) {
    // With cell 8, colour 5 is read at x 1 x 8 + 4 = 12 and y 12.
    const std::size_t x = (i % 4) * cell + cell / 2;
    const std::size_t y = (i / 4) * cell + cell / 2;
    const std::uint8_t* p = &image.pixels[(y * image.width + x) * 4];
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(p[c], print_colours[i][c], 6) << "colour " << i << " channel " << c;
    }
    EXPECT_EQ(p[3], 255);
  }
}

// Print workflows write ink: Adobe's inverted CMYK (here from ImageMagick) and YCCK.
TEST(JpegCodec, InkJpegsDecodeToRgb) {
  PngJpegCodec codec;
  auto cmyk = codec.decode(fixture("cmyk.jpg"), RasterFormat::Jpeg);
  ASSERT_TRUE(cmyk) << cmyk.error();
  expect_print_colours(*cmyk, 8);

  // TurboJPEG stores CMYK input as YCCK; the ink given is in the inverted form.
  std::vector<std::uint8_t> ink;
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 32; ++x) {
      const std::uint8_t* rgb = print_colours[(y / 8) * 4 + x / 8];
      // The brightest channel becomes the K value and the others are scaled up against it.
      const std::uint8_t k = std::max({rgb[0], rgb[1], rgb[2]});
      for (int c = 0; c < 3; ++c) {
        // Yellow has k 255 and stays 255, 255, 0; grey 127 gives 255 in each channel with K 127;
        // black has k 0 and all channels set to 255 with K 0.
        ink.push_back(k == 0 ? 255 : static_cast<std::uint8_t>(rgb[c] * 255 / k));
      }
      ink.push_back(k);
    }
  }
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // CMYK input at quality 100, so the decoded colours come back within the tolerance.
  ASSERT_EQ(tjCompress2(tj, ink.data(), 32, 0, 16, TJPF_CMYK, &out, &size, TJSAMP_444, 100, 0), 0);
  const std::string ycck(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(tj);
  // No format hint here, so the codec must find JPEG on its own as well as undo the ink.
  auto image = codec.decode(ycck, std::nullopt);
  ASSERT_TRUE(image) << image.error();
  expect_print_colours(*image, 8);
}

// A progressive JPEG of TurboJPEG's, its last scan repeated `repeats` times more.
std::string progressive_jpeg(int w, int h, int subsampling, int repeats = 0) {
  const RgbaImage image = gradient(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(tj, image.pixels.data(), w, 0, h, TJPF_RGBA, &out, &size, subsampling, 90,
                        TJFLAG_PROGRESSIVE),
            0);
  std::string bytes(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(tj);
  // The last start-of-scan marker begins the final scan.
  const std::size_t last = bytes.rfind("\xff\xda");
  // The copy stops 2 bytes short, leaving out the end-of-image marker.
  const std::string scan = bytes.substr(last, bytes.size() - 2 - last);
  // The end marker is dropped so the repeated scans come before it, and it is put back once at the
  // end.
  bytes.resize(bytes.size() - 2);
  for (int i = 0; i < repeats; ++i) {
    bytes += scan;
  }
  return bytes + "\xff\xd9";
}

// The pixels TurboJPEG gives, which the decoder matched before it counted scans and memory.
std::vector<std::uint8_t> turbojpeg_rgba(const std::string& jpeg, int w, int h) {
  // TurboJPEG's own decode into RGBA at the picture's size, used as the expected output.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
  tjhandle tj = tjInitDecompress();
  EXPECT_EQ(tjDecompress2(tj, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                          pixels.data(), w, 0, h, TJPF_RGBA, 0),
            0);
  tjDestroy(tj);
  return pixels;
}

TEST(JpegCodec, DecodesEverySamplingAsTurboJpegDoes) {
  PngJpegCodec codec;
  // Each subsampling is tried on a 45 x 31 picture, whose sides are not whole blocks.
  for (int subsampling : {TJSAMP_444, TJSAMP_422, TJSAMP_420, TJSAMP_GRAY, TJSAMP_440}) {
    // The same picture in progressive and baseline form; both must match TurboJPEG's decode byte
    // for byte.
    for (const std::string& jpeg : {progressive_jpeg(45, 31, subsampling), [&] {
                                      // The same picture written baseline.
                                      const RgbaImage image = gradient(45, 31);
                                      tjhandle tj = tjInitCompress();
                                      unsigned char* out = nullptr;
                                      unsigned long size = 0;
                                      tjCompress2(tj, image.pixels.data(), 45, 0, 31, TJPF_RGBA,
                                                  &out, &size, subsampling, 90, 0);
                                      std::string bytes(reinterpret_cast<char*>(out), size);
                                      tjFree(out);
                                      tjDestroy(tj);
                                      return bytes;
                                    }()}) {
      auto image = codec.decode(jpeg, RasterFormat::Jpeg);
      ASSERT_TRUE(image) << image.error();
      EXPECT_EQ(image->pixels, turbojpeg_rgba(jpeg, 45, 31)) << subsampling;
    }
  }
}

// Each scan is a pass over the blocks it covers, however few bytes it holds.
TEST(JpegCodec, RepeatedScansPastTheLimitAreRefused) {
  PngJpegCodec codec;
  // 400 extra scans are still accepted; 600 pass the limit and are refused with the scan-count
  // error.
  const std::string within = progressive_jpeg(64, 64, TJSAMP_GRAY, 400);
  EXPECT_TRUE(codec.decode(within, RasterFormat::Jpeg));
  const auto refused = codec.decode(progressive_jpeg(64, 64, TJSAMP_GRAY, 600), RasterFormat::Jpeg);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), imaging::jpeg_too_many_scans);
}

// A progressive picture keeps all its coefficients while it is read: 6 bytes a pixel at full
// colour resolution, 8 for ink. Past twice the result, it is refused before anything is
// allocated for either. Only headers here: the refusal must come before any scan is read.
TEST(JpegCodec, ProgressivePicturesNeedingMoreThanTwiceTheirPixelsAreRefused) {
  PngJpegCodec codec;
  // A progressive frame header, one quantisation table and one scan header listing every
  // component, with only a few bytes of scan data.
  const auto header = [](int components) {
    std::string out("\xff\xd8\xff\xdb\x00\x43\x00", 7);
    out += std::string(64, '\x01');
    // The frame length is 8 plus 3 a component, 17 for three, as the per-component entries added
    // below need.
    out += std::string("\xff\xc2", 2) + static_cast<char>(0) +
           static_cast<char>(8 + 3 * components) + std::string("\x08\x40\x00\x40\x00", 5) +
           static_cast<char>(components);
    // The scan length is 6 plus 2 a component, 12 for three.
    std::string scan = std::string("\xff\xda\x00", 3) + static_cast<char>(6 + 2 * components) +
                       static_cast<char>(components);
    for (int c = 1; c <= components; ++c) {
      out += std::string{static_cast<char>(c), '\x11', '\0'};
      scan += std::string{static_cast<char>(c), '\0'};
    }
    return out + scan + std::string("\x00\x00\x00\xff\xd9", 5);
  };
  for (int components : {3, 4}) {
    const std::string jpeg = header(components);
    // The header alone is enough to read the size.
    EXPECT_EQ(codec.read_size(jpeg, RasterFormat::Jpeg)->width, 16384u);
    const auto refused = codec.decode(jpeg, RasterFormat::Jpeg);
    ASSERT_FALSE(refused) << components;
    EXPECT_EQ(refused.error(), "JPEG image needs too much memory to decode") << components;
  }
}

TEST(RasterCodec, SizesPastTheLimitsAreRefusedBeforeDecoding) {
  PngJpegCodec codec;
  // Only a header: a decoder that allocated first would ask for 16 GB or fail on missing data.
  const std::string png = png_header(65536, 65536);
  // Reading the size needs only the header, so it succeeds where decoding must not.
  auto size = codec.read_size(png, RasterFormat::Png);
  ASSERT_TRUE(size) << size.error();
  EXPECT_EQ(size->width, 65536u);
  EXPECT_EQ(codec.decode(png, RasterFormat::Png).error(), imaging::picture_too_large);
  // A picture only one pixel high is still refused once its width is 16385.
  EXPECT_EQ(codec.decode(png_header(16385, 1), RasterFormat::Png).error(),
            imaging::picture_too_large);

  // The JPEG's frame header patched to 20000 x 20000.
  std::string jpeg = jpeg_of(16, 16);
  const auto sof = jpeg.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  // Offset 5 skips the frame marker, its length and the precision byte, landing on height then
  // width, both replaced.
  jpeg.replace(sof + 5, 4, std::string("\x4e\x20\x4e\x20", 4));
  EXPECT_EQ(codec.read_size(jpeg, RasterFormat::Jpeg)->width, 20000u);
  EXPECT_EQ(codec.decode(jpeg, RasterFormat::Jpeg).error(), imaging::picture_too_large);
}

TEST(RasterCodec, WrongOrBrokenBytesGiveTheDecodersText) {
  PngJpegCodec codec;
  const std::string png = *codec.encode_png(gradient(4, 4));
  struct Case {
    std::string bytes;
    std::optional<RasterFormat> format;
  };
  // A PNG labelled JPEG, a JPEG labelled PNG, GIF bytes with no hint, empty bytes and a PNG cut in
  // half; each must fail with some text.
  for (const Case& c : {Case{png, RasterFormat::Jpeg}, Case{jpeg_of(4, 4), RasterFormat::Png},
                        Case{"GIF89a", std::nullopt}, Case{"", RasterFormat::Png},
                        Case{png.substr(0, png.size() / 2), RasterFormat::Png}}) {
    auto image = codec.decode(c.bytes, c.format);
    ASSERT_FALSE(image) << c.bytes.size();
    EXPECT_FALSE(image.error().empty());
  }
  // Bytes that are neither format, with no hint, get the unknown-format message rather than a
  // decoder's.
  EXPECT_EQ(codec.decode("GIF89a", std::nullopt).error(), imaging::unknown_picture_format);
}

} // namespace
} // namespace plantora::platform
