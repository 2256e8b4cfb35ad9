// Every spelling of an embedded picture that the check sees through is one the real renderer
// draws: the check reads the document as the renderer does, no more and no less.
#include "imaging/embedded_pictures.hpp"
#include "platform/png_codec.hpp"
#include "platform/rsvg_renderer.hpp"
#include "support/picture_spellings.hpp"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace plantora::platform {
namespace {

std::array<std::uint8_t, 4> centre_of(const std::string& svg) {
#if defined(__SANITIZE_ADDRESS__)
  // The renderer never frees the raw text it keeps of each declared entity.
  const __lsan::ScopedDisabler renderer_leaks;
#endif
  auto picture = RsvgRenderer().parse(svg);
  if (!picture) {
    ADD_FAILURE() << picture.error();
    return {};
  }
  auto image = (*picture)->render(10, 10, 1.0f, {0, 0, 0, 0});
  if (!image) {
    ADD_FAILURE() << image.error();
    return {};
  }
  const std::uint8_t* p = &image->pixels[(5 * 10 + 5) * 4];
  return {p[0], p[1], p[2], p[3]};
}

std::expected<void, std::string> check(std::string_view svg) {
  const RsvgRenderer renderer;
  return imaging::check_embedded_pictures(
      svg, [&](std::string_view inner) { return renderer.embedded_svg_size(inner); });
}

TEST(EmbeddedPictureSpellings, TheRendererDrawsEveryOneTheCheckSees) {
  imaging::RgbaImage red{4, 4, {}};
  for (int i = 0; i < 16; ++i) {
    red.pixels.insert(red.pixels.end(), {255, 0, 0, 255});
  }
  const auto png = png_encode_rgba(red);
  ASSERT_TRUE(png);
  const std::array<std::uint8_t, 4> drawn{255, 0, 0, 255};
  for (const auto& spelling : testing::picture_spellings(*png)) {
    EXPECT_TRUE(check(spelling.svg)) << spelling.name;
    EXPECT_EQ(centre_of(spelling.svg), drawn) << spelling.name;
  }
  // A literal tab in an attribute is a space by then: no URL, nothing drawn.
  const std::string spaced = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                             "<image width='10' height='10' href='da\tta:image/png;base64," +
                             testing::base64(*png) + "'/></svg>";
  EXPECT_TRUE(check(spaced));
  EXPECT_EQ(centre_of(spaced), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

} // namespace
} // namespace plantora::platform
