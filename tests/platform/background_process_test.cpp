// Background pictures loaded by the helper process: the same pictures and failures as a load in
// this process, and a render that would take minutes ended at once.

#include "platform/background_process.hpp"

#include "platform/png_jpeg_codec.hpp"
#include "platform/rsvg_renderer.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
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
  EXPECT_EQ(result->error(), imaging::loader_stopped_failure);

  // Stopped before the helper has even started: ended as soon as it is.
  imaging::LoadStop early;
  early.stop();
  EXPECT_EQ(helper.load(heavy, early).error(), imaging::loader_stopped_failure);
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

} // namespace
} // namespace plantora::testing
