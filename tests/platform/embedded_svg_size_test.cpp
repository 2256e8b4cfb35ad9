// An SVG that another one draws as a picture is sized as the renderer sizes it: its width and
// height (em and ex at its own font size), else its view box, else the extent of its drawing.
#include "imaging/background_picture.hpp"
#include "imaging/embedded_pictures.hpp"
#include "platform/png_jpeg_codec.hpp"
#include "platform/rsvg_renderer.hpp"
#include "support/picture_spellings.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace plantora::platform {
namespace {

// Spliced into each opening svg tag with its leading space, so a case reads as the bare root
// element and its own attributes.
const std::string xmlns = " xmlns='http://www.w3.org/2000/svg'";

// Puts `inner` base64-encoded in a data URL on an image element with no width or height, inside a
// 200 x 200 page, so the renderer has to size the picture itself.
std::string drawn_as_picture(const std::string& inner) {
  return "<svg" + xmlns + " width='200' height='200'><image href='data:image/svg+xml;base64," +
         testing::base64(inner) + "'/></svg>";
}

// The extent of what the renderer really draws of `inner` as a picture of its own size.
imaging::PictureSize drawn_extent(const std::string& inner) {
  auto picture = RsvgRenderer().parse(drawn_as_picture(inner));
  if (!picture) {
    ADD_FAILURE() << picture.error();
    return {};
  }
  // Rendered at the page's own 200 x 200 at scale 1 on a fully transparent background, so every
  // pixel with any alpha belongs to the picture.
  const auto image = (*picture)->render(200, 200, 1.0f, {0, 0, 0, 0});
  imaging::PictureSize extent;
  for (std::uint32_t y = 0; y < image->height; ++y) {
    for (std::uint32_t x = 0; x < image->width; ++x) {
      if (image->pixels[(static_cast<std::size_t>(y) * image->width + x) * 4 + 3] != 0) {
        // The extent is one past the farthest covered pixel on each axis: a covered pixel at
        // column 29 and row 19 makes it 30 x 20, the first case's expected size.
        extent = {std::max(extent.width, x + 1), std::max(extent.height, y + 1)};
      }
    }
  }
  return extent;
}

// Runs the embedded-picture check over a whole document, with the real renderer sizing each
// embedded SVG the check finds.
std::expected<void, std::string> check(const std::string& svg) {
  const RsvgRenderer renderer;
  return imaging::check_embedded_pictures(
      svg, [&](std::string_view inner) { return renderer.embedded_svg_size(inner); });
}

TEST(EmbeddedSvgSize, AsTheRendererDrawsIt) {
  const std::string fill = "<rect width='100%' height='100%'/>";
  struct Case {
    const char* name;
    std::string svg;
    imaging::PictureSize size;
  };
  // Expected sizes worked from the attributes: 5em at font size 8 is 40, 6ex at a 6px font is 18,
  // 1.5em of 12 is 18 so 2em is 36, 60 wide at 2:1 is 30 high, and an inch is 90 pixels.
  const Case cases[] = {
      {"no size: its drawing",
       "<svg" + xmlns + "><rect x='10' width='30' height='20'/></svg>",
       {30, 20}},
      {"100 %: its drawing",
       "<svg" + xmlns + " width='100%' height='100%'><rect width='30' height='20'/></svg>",
       {30, 20}},
      {"em at its font size",
       "<svg" + xmlns + " width='5em' height='2em' font-size='8'>" + fill + "</svg>",
       {40, 16}},
      {"ex at half its font size from CSS",
       "<svg" + xmlns + " width='5em' height='6ex' style='font-size:6px'>" + fill + "</svg>",
       {30, 18}},
      {"a font size in em of the default 12",
       "<svg" + xmlns + " width='1em' height='2em' font-size='1.5em'>" + fill + "</svg>",
       {18, 36}},
      {"its view box", "<svg" + xmlns + " viewBox='0 0 40 25'>" + fill + "</svg>", {40, 25}},
      {"one side and the view box's proportions",
       "<svg" + xmlns + " width='60' viewBox='0 0 2 1'>" + fill + "</svg>",
       {60, 30}},
      {"inches at the library's default resolution",
       "<svg" + xmlns + " width='1in' height='0.5in'>" + fill + "</svg>",
       {90, 45}},
  };
  // Each case is held to both the size the renderer reports and the pixels it really covers, so
  // the two cannot drift apart.
  for (const Case& c : cases) {
    EXPECT_EQ(RsvgRenderer().embedded_svg_size(c.svg), c.size) << c.name;
    EXPECT_EQ(drawn_extent(c.svg), c.size) << c.name;
  }
}

TEST(EmbeddedSvgSize, DrawingsThatWouldBeHugeAreRefused) {
  struct Case {
    const char* name;
    std::string inner;
    std::string error;
  };
  // Each message carries the drawing's size in pixels: 1000em at font size 22 is 22000, and
  // scale(1000) on a 20 unit rect is 20000.
  const Case cases[] = {
      {"no size", "<svg" + xmlns + "><rect width='24000' height='24000'/></svg>",
       "embedded picture too large (24000 x 24000 pixels)"},
      {"100 %",
       "<svg" + xmlns + " width='100%' height='100%'><rect width='24000' height='24000'/></svg>",
       "embedded picture too large (24000 x 24000 pixels)"},
      {"em at font size 22", "<svg" + xmlns + " width='1000em' height='1000em' font-size='22'/>",
       "embedded picture too large (22000 x 22000 pixels)"},
      {"drawn through a scale",
       "<svg" + xmlns +
           "><g transform='scale(1000)'><rect width='20' height='20'/>"
           "</g></svg>",
       "embedded picture too large (20000 x 20000 pixels)"},
  };
  for (const Case& c : cases) {
    // The outer page is only 200 x 200, so the refusal comes from the inner picture's own size.
    const auto checked = check(drawn_as_picture(c.inner));
    ASSERT_FALSE(checked) << c.name;
    EXPECT_EQ(checked.error(), c.error) << c.name;
  }
  // The whole background, as small as the file is, fails before anything is drawn.
  testing::TempDir dir;
  const auto file = dir.path / "plan.svg";
  // Written to disk so the same refusal is seen through the background loader, whose error adds
  // its parse-failure prefix.
  std::ofstream(file) << drawn_as_picture(cases[0].inner);
  const auto loaded =
      imaging::load_background_picture(file.string(), RsvgRenderer(), PngJpegCodec());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(),
            "Failed to parse SVG: embedded picture too large (24000 x 24000 pixels)");
  // At the largest size allowed it is sized, not drawn, by the check.
  EXPECT_TRUE(check(drawn_as_picture("<svg" + xmlns + " width='16384' height='16384'/>")));
}

} // namespace
} // namespace plantora::platform
