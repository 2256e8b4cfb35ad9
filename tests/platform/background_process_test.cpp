// Background pictures loaded by the helper process: the same pictures and failures as a load in
// this process, a render that would take minutes ended at once, and a helper that passes its
// limits, or ends in any other way, told apart.

#include "platform/background_process.hpp"

#include "imaging/pixel_limits.hpp"
#include "platform/png_jpeg_codec.hpp"
#include "platform/rsvg_renderer.hpp"
#include "support/deadline.hpp"
#include "support/memory_limit.hpp"
#include "support/picture_spellings.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace plantora::testing {
namespace {

using namespace std::chrono_literals;

struct BackgroundProcessTest : ::testing::Test, TempDir {
  std::string write(const std::string& name, const std::string& bytes) {
    const auto p = path / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // Twenty copies of this take seconds to render at 2048 pixels; a thousand take many minutes.
  static std::string blurred_pages(int count) {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2048" height="2048">)"
                      R"(<filter id="b"><feGaussianBlur stdDeviation="300"/></filter>)";
    for (int i = 0; i < count; ++i)
      svg += R"svg(<rect width="2048" height="2048" fill="#a08040" filter="url(#b)"/>)svg";
    return svg + "</svg>";
  }

  platform::BackgroundProcess helper{PLANTORA_BACKGROUND_HELPER};
  platform::RsvgRenderer renderer;
  platform::PngJpegCodec codec;
};

TEST_F(BackgroundProcessTest, LoadsWhatThisProcessWould) {
  imaging::RgbaImage image{3, 2, {}};
  for (std::uint8_t i = 0; i < 24; ++i)
    image.pixels.push_back(static_cast<std::uint8_t>(i * 10));
  const std::string paths[] = {
      write("plan.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">)"
                        R"(<rect x="5" width="10" height="10" fill="red" opacity="0.5"/></svg>)"),
      write("plan.PNG", *codec.encode_png(image)),
      write("broken.svg", "<svg"),
      write("plan.gif", "GIF89a"),
      (path / "missing.jpg").string(),
  };
  for (const std::string& p : paths) {
    imaging::LoadStop stop;
    const imaging::BackgroundResult there = helper.load(p, stop);
    const imaging::BackgroundResult here = imaging::load_background_picture(p, renderer, codec);
    ASSERT_EQ(there.has_value(), here.has_value()) << p;
    if (!here) {
      EXPECT_EQ(there.error(), here.error());
      continue;
    }
    EXPECT_EQ(there->width, here->width) << p;
    EXPECT_EQ(there->height, here->height) << p;
    EXPECT_EQ(there->image.size(), here->image.size()) << p;
    EXPECT_EQ(there->image.pixels, here->image.pixels) << p;
  }
}

TEST_F(BackgroundProcessTest, StopEndsARenderThatWouldTakeMinutes) {
  const std::string heavy = write("heavy.svg", blurred_pages(1000));
  imaging::LoadStop stop;
  std::optional<imaging::BackgroundResult> result;
  std::thread loading([&] { result = helper.load(heavy, stop); });
  std::this_thread::sleep_for(300ms); // well into the render
  const auto asked = std::chrono::steady_clock::now();
  stop.stop();
  loading.join();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
  ASSERT_TRUE(result && !*result);
  EXPECT_EQ(result->error(), imaging::loader_stopped_on_purpose);

  // Stopped before the helper has even started: ended as soon as it is.
  imaging::LoadStop early;
  early.stop();
  EXPECT_EQ(helper.load(heavy, early).error(), imaging::loader_stopped_on_purpose);
}

TEST_F(BackgroundProcessTest, AHelperMissingOrGoneIsAClearFailure) {
  const std::string plan = write("plan.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
  imaging::LoadStop stop;
  EXPECT_EQ(platform::BackgroundProcess(path / "nowhere").load(plan, stop).error(),
            "The picture loader could not be started: No such file or directory");
  EXPECT_EQ(platform::BackgroundProcess("").load(plan, stop).error(),
            "The picture loader could not be started: No such file or directory");
  // A helper that ends without an answer.
  EXPECT_EQ(platform::BackgroundProcess("/bin/true").load(plan, stop).error(),
            "The picture loader stopped unexpectedly");
}

// Helpers that end, each in its own way, before they answer.
TEST_F(BackgroundProcessTest, HowAHelperEndedIsTold) {
  const std::string plan = write("plan.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
  const std::string photo = write("photo.jpg", "");
  struct Case {
    const char* script;
    std::string picture;
    const char* failure;
  };
  const Case cases[] = {
      {"kill -s SEGV $$", plan, "The picture loader stopped unexpectedly (signal 11)"},
      {"kill -s KILL $$", plan, "The picture loader stopped unexpectedly (signal 9)"},
      {"kill -s XCPU $$", plan, "Failed to create pixmap: took too long to draw"},
      {"kill -s XCPU $$", photo, "Failed to load image: took too long to draw"},
      {"exit 3", plan, "Failed to create pixmap: needs too much memory"},
      {"exit 3", photo, "Failed to load image: needs too much memory"},
      {"exit 1", plan, "The picture loader stopped unexpectedly"},
  };
  for (const Case& c : cases) {
    const auto script = path / "helper";
    std::filesystem::remove(script);
    write("helper", std::string("#!/bin/sh\n") + c.script + "\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    imaging::LoadStop stop;
    EXPECT_EQ(platform::BackgroundProcess(script).load(c.picture, stop).error(), c.failure)
        << c.script;
  }
}

// The helper's own limits end a picture that would keep it busy (here with a limit of one
// second), or one that needs more memory than it may have, with the failure that says so.
TEST_F(BackgroundProcessTest, AHelperPastItsLimitsSaysWhich) {
  // One dilation of this size takes some fifteen seconds.
  const std::string slow =
      write("slow.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="2048" height="2048">)"
            R"(<filter id="m"><feMorphology radius="200"/></filter>)"
            R"svg(<rect width="2048" height="2048" fill="#a08040" filter="url(#m)"/></svg>)svg");
  const Deadline deadline("a helper past its time", 30s);
  imaging::LoadStop stop;
  const auto result =
      platform::BackgroundProcess(PLANTORA_BACKGROUND_HELPER, {1, std::uint64_t{3} << 30})
          .load(slow, stop);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Failed to create pixmap: took too long to draw");
}

TEST_F(BackgroundProcessTest, AHelperPastItsAddressSpaceSaysSo) {
  PLANTORA_SKIP_UNDER_SANITIZERS();
  // A PNG that announces 8192 x 8192: its 256 MiB of pixels are allocated before it is read.
  std::string png = *codec.encode_png(imaging::RgbaImage{1, 1, {1, 2, 3, 4}});
  png.replace(16, 8, std::string("\0\0\x20\0\0\0\x20\0", 8));
  const auto crc =
      static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
  for (int i = 0; i < 4; ++i)
    png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  const std::string large = write("large.png", png);
  imaging::LoadStop stop;
  const platform::BackgroundProcess small_helper(PLANTORA_BACKGROUND_HELPER,
                                                 {30, std::uint64_t{256} << 20});
  EXPECT_EQ(small_helper.load(large, stop).error(), "Failed to load image: needs too much memory");
  // Within its room the same file fails for what it is.
  EXPECT_NE(helper.load(large, stop).error(), "Failed to load image: needs too much memory");
}

// The longest animation the picture check allows: its decoder slows with the square of the
// frames, and this many still load at once.
TEST_F(BackgroundProcessTest, TheLongestAnimationAllowedStillLoads) {
#ifdef PLANTORA_SANITIZED_BUILD
  // Their allocators take seconds over the decoder's many small blocks.
  GTEST_SKIP() << "timed by a plain build";
#endif
  std::string gif = std::string("GIF89a\1\0\1\0\x80\0\0\xff\0\0\0\0\0", 19);
  for (int i = 0; i < 10'000; ++i)
    gif += std::string("\x21\xf9\x04\0\0\0\0\0\x2c\0\0\0\0\1\0\1\0\0\x02\x02\x44\x01\0", 24);
  gif += '\x3b';
  const std::string plan =
      write("plan.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                        "<image width='10' height='10' href='data:image/gif;base64," +
                            base64(gif) + "'/></svg>");
  const Deadline deadline("the longest animation", 20s);
  imaging::LoadStop stop;
  const auto loaded = helper.load(plan, stop);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->image.pixels[3], 255); // the frame drawn
}

std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xff),
          static_cast<char>(v >> 8 & 0xff), static_cast<char>(v & 0xff)};
}

std::string png_chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc);
}

// A side x side PNG of one opaque colour, as 1-bit palette indices: 150 KB and an eighth of a
// byte a pixel to inflate, yet decoded to four bytes a pixel like any other. Its transparency entry
// makes the renderer's decoder keep an alpha channel too, its largest form.
std::string solid_png(std::uint32_t side) {
  const std::string row(1 + side / 8, '\0'); // no filter, every pixel index 0
  z_stream z{};
  deflateInit(&z, 1);
  std::string data;
  char out[1 << 16];
  for (std::uint32_t y = 0; y <= side; ++y) {
    const bool last = y == side;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      data.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         png_chunk("IHDR", be32(side) + be32(side) + std::string("\x01\x03\0\0\0", 5)) +
         png_chunk("PLTE", "\xa0\x80\x40") + png_chunk("tRNS", "\xff") + png_chunk("IDAT", data) +
         png_chunk("IEND", "");
}

// The largest pictures the picture limits allow load within the helper's own limits: a PNG
// background of 16384 x 16384 pixels, decoded to 1 GiB, and an SVG drawing a PNG of that size,
// which its renderer holds twice (2.1 GB) while it turns it into a surface.
TEST_F(BackgroundProcessTest, TheLargestPicturesAllowedStillLoad) {
  PLANTORA_SKIP_UNDER_SANITIZERS();
  constexpr auto side = static_cast<std::uint32_t>(imaging::max_picture_side);
  static_assert(std::uint64_t{side} * side == imaging::max_picture_pixels);
  const std::string png = solid_png(side);
  struct Case {
    std::string path;
    std::uint32_t pixels;             // a side
    std::array<std::uint8_t, 4> rgba; // every pixel
  };
  const Case cases[] = {
      {write("large.png", png), side, {0xa0, 0x80, 0x40, 0xff}},
      {write("large.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="2048" height="2048">)"
                          R"(<image width="2048" height="2048" href="data:image/png;base64,)" +
                              base64(png) + R"("/></svg>)"),
       2048,
       {0xa0, 0x80, 0x40, 0xff}},
  };
  for (const Case& c : cases) {
    const Deadline deadline(c.path, 60s);
    imaging::LoadStop stop;
    const auto loaded = helper.load(c.path, stop);
    ASSERT_TRUE(loaded) << c.path << ": " << loaded.error();
    EXPECT_EQ(loaded->image.size(), (imaging::PictureSize{c.pixels, c.pixels})) << c.path;
    EXPECT_EQ(loaded->width, static_cast<float>(c.pixels)) << c.path;
    EXPECT_EQ(loaded->height, static_cast<float>(c.pixels)) << c.path;
    const auto& bytes = loaded->image.pixels;
    std::uint32_t expected = 0;
    std::memcpy(&expected, c.rgba.data(), 4);
    std::size_t other = 0;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, bytes.data() + i, 4);
      other += pixel != expected;
    }
    EXPECT_EQ(other, 0u) << c.path;
  }
}

std::string be16(std::uint32_t v) {
  return {static_cast<char>(v >> 8 & 0xff), static_cast<char>(v & 0xff)};
}

std::string jpeg_segment(char marker, const std::string& body) {
  return std::string("\xff") + marker + be16(static_cast<std::uint32_t>(body.size() + 2)) + body;
}

// A w x h progressive JPEG of one grey in full colour resolution, as small as such a file gets:
// its first scan codes each block in one bit, the others end all blocks in runs of 32767.
std::string flat_progressive_jpeg(std::uint32_t w, std::uint32_t h) {
  const std::uint64_t blocks = std::uint64_t{(w + 7) / 8} * ((h + 7) / 8); // per component
  std::string out = "\xff\xd8" + jpeg_segment('\xdb', std::string(1, '\0') + std::string(64, 1));
  std::string frame = '\x08' + be16(h) + be16(w) + '\x03';
  for (char c = 1; c <= 3; ++c)
    frame += std::string{c, '\x11', '\0'};
  out += jpeg_segment('\xc2', frame);
  // Luma and chroma share one table of each kind: DC has the difference 0 alone, as the code
  // "0"; AC has runs of ends of block, a run of 2^r and more as the 4-bit code r and r bits.
  out += jpeg_segment('\xc4', std::string("\x00\x01", 2) + std::string(16, '\0'));
  std::string runs("\x10\0\0\0\x0f", 5);
  runs += std::string(12, '\0');
  for (int r = 0; r < 15; ++r)
    runs += static_cast<char>(r << 4);
  out += jpeg_segment('\xc4', runs);

  std::string bits;
  std::uint32_t word = 0;
  int filled = 0;
  const auto put = [&](std::uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i) {
      word = word << 1 | (value >> i & 1);
      if (++filled == 8) {
        bits += static_cast<char>(word);
        if (word == 0xff)
          bits += '\0';
        word = 0;
        filled = 0;
      }
    }
  };
  const auto flush = [&] {
    if (filled > 0)
      put((1u << (8 - filled)) - 1, 8 - filled);
    out += bits;
    bits.clear();
  };
  out += jpeg_segment('\xda', std::string("\x03\x01\x00\x02\x00\x03\x00\x00\x00\x00", 10));
  bits.assign(blocks * 3 / 8, '\0');
  put(0, static_cast<int>(blocks * 3 % 8));
  flush();
  for (char c = 1; c <= 3; ++c) {
    out += jpeg_segment('\xda', std::string{'\x01', c, '\0', '\x01', '\x3f', '\0'});
    for (std::uint64_t left = blocks; left > 0;) {
      const auto run = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, 32767));
      const int r = std::bit_width(run) - 1;
      put(static_cast<std::uint32_t>(r), 4);
      put(run - (1u << r), r);
      left -= run;
    }
    flush();
  }
  return out + "\xff\xd9";
}

// The renderer's JPEG decoder draws nothing of a progressive picture whose coefficients pass
// 1 GiB, and tells nobody; the helper refuses it with the cause instead of showing nothing.
TEST_F(BackgroundProcessTest, AnEmbeddedJpegItsDecoderWouldDropIsRefused) {
  const auto drawn = [](const std::string& jpeg) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
           R"(<image width="16" height="16" href="data:image/jpeg;base64,)" +
           base64(jpeg) + R"("/></svg>)";
  };
  // The red and alpha of the centre, as the renderer alone draws it.
  const auto centre = [&](const std::string& svg) -> std::array<std::uint8_t, 2> {
    auto picture = renderer.parse(svg);
    if (!picture) {
      ADD_FAILURE() << picture.error();
      return {};
    }
    const auto image = (*picture)->render(16, 16, 1.0f, {0, 0, 0, 0});
    if (!image) {
      ADD_FAILURE() << image.error();
      return {};
    }
    const std::uint8_t* pixel = &image->pixels[(8 * 16 + 8) * 4];
    return {pixel[0], pixel[3]};
  };
  EXPECT_EQ(centre(drawn(flat_progressive_jpeg(64, 48))), (std::array<std::uint8_t, 2>{128, 255}));
  const std::string dropped = drawn(flat_progressive_jpeg(16384, 10913));
  EXPECT_EQ(centre(dropped), (std::array<std::uint8_t, 2>{0, 0}));

  imaging::LoadStop stop;
  const auto loaded = helper.load(write("plan.svg", dropped), stop);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "Failed to parse SVG: embedded picture needs too much memory to decode "
                            "(16384 x 10913 pixels, progressive)");
}

// A throw while the answer is read (here, no room for the pixels the helper announces) still
// ends and reaps the helper.
TEST_F(BackgroundProcessTest, AThrowWhileReadingLeavesNoHelperBehind) {
  PLANTORA_SKIP_UNDER_SANITIZERS();
  const std::string plan = write("plan.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
  const auto pid_file = path / "pid";
  // The header of a 16384 x 16384 picture, then nothing more for a long while.
  write("helper", "#!/bin/sh\necho $$ > '" + pid_file.string() +
                      "'\nprintf 'P\\0\\100\\0\\0\\0\\100\\0\\0"
                      "\\0\\0\\200\\106\\0\\0\\200\\106'\nexec sleep 60\n");
  std::filesystem::permissions(path / "helper", std::filesystem::perms::owner_all);
  const platform::BackgroundProcess announcing(path / "helper");
  EXPECT_EQ(run_with_memory_left(std::size_t{256} << 20,
                                 [&] {
                                   imaging::LoadStop stop;
                                   try {
                                     announcing.load(plan, stop);
                                     return false; // the pixels had room after all
                                   } catch (const std::bad_alloc&) {
                                   }
                                   std::string pid;
                                   std::ifstream(pid_file) >> pid;
                                   return !pid.empty() && !std::filesystem::exists("/proc/" + pid);
                                 }),
            0);
}

} // namespace
} // namespace plantora::testing
