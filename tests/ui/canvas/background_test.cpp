// The floor's background picture on the canvas: loaded once per path, drawn under the grid.

#include "canvas_fixture.hpp"
#include "imaging/test_imaging.hpp"
#include "ui/canvas/canvas_colors.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace plantora::testing {
namespace {

// Every upload's size is recorded, accepted or not. A picture wider than max_side is refused with
// nullopt; otherwise it gets the next id, counting up from 7, and that id stays in live until
// released. The tests read the sizes to count load attempts and read live to see which textures
// were freed.
class FakeTextures final : public ui::TexturePort {
public:
  std::optional<ui::TextureId> upload(const imaging::RgbaImage& image, std::string_view) override {
    // The size is recorded before the width check, so a refused upload still counts as a try. The
    // refusal test depends on that to prove the picture is not retried.
    sizes.push_back(image.size());
    if (image.width > max_side)
      return std::nullopt;
    live.push_back(next);
    return next++;
  }
  // Every copy of the id is erased from live. A texture released twice therefore leaves live
  // unchanged the second time.
  void release(ui::TextureId texture) override { std::erase(live, texture); }
  std::vector<imaging::PictureSize> sizes;
  std::vector<ui::TextureId> live;
  ui::TextureId next = 7;
  std::uint32_t max_side = 1u << 30; // wider pictures are refused, as a small GPU does
};

struct BackgroundFixture : CanvasFixture {
  BackgroundFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plantora_bg_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      ADD_FAILURE() << "mkdtemp failed";
    dir = pattern;
    // The canvas state gets the in-line worker and the fake texture port, so a single frame() both
    // decodes the picture and uploads it.
    state.background_ports = {&worker, &textures};
  }
  ~BackgroundFixture() {
    state.clear_background(); // the texture goes back before its port does
    std::filesystem::remove_all(dir);
  }

  std::string file(const std::string& name, const std::string& bytes) {
    const auto p = dir / name;
    // An existing file is overwritten. The refusal test uses that to change a picture behind the
    // same path.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  std::filesystem::path dir;
  imaging::TestSvgRenderer renderer;
  imaging::TestRasterCodec codec;
  // In-line mode runs the load inside the frame that asks for it. That is why every test can check
  // the texture right after one frame().
  imaging::BackgroundWorker worker{std::make_shared<imaging::InProcessBackground>(renderer, codec),
                                   imaging::BackgroundWorker::Mode::InLine};
  FakeTextures textures;
};

TEST(CanvasBackground, DrawnOverTheFillAndUnderTheGridAndElements) {
  BackgroundFixture f;
  f.floor.elements.push_back(rect_element("room_1", 10, 10, 50, 40));
  // The upper-case extension still loads as SVG here, since the test expects one upload.
  f.floor.background_svg = f.file("plan.SVG", "<svg size='4096,1024'/>");
  f.state.zoom = 0.5f; // the picture follows the view's scale
  f.frame();
  // At zoom 0.5 the 4096 x 1024 picture is rasterized at 2048 x 512 before upload.
  ASSERT_EQ(f.textures.sizes, (std::vector<imaging::PictureSize>{{2048, 512}}));
  const auto images = f.painter.of(ui::PaintKind::Image);
  ASSERT_EQ(images.size(), 1u);
  const ui::PaintOp& img = *images[0];
  EXPECT_EQ(img.texture, 7u);
  EXPECT_EQ(img.color, (ui::Rgba{255, 255, 255, 200}));
  // The image quad spans the picture's full floor size times the view scale from the origin,
  // whatever resolution was rasterized, followed by the texture coordinates (0, 0) and (1, 1).
  const ui::Vec2 o = f.state.origin;
  const float s = f.state.scale;
  EXPECT_EQ(img.points,
            (std::vector<ui::Vec2>{o, {o.x + 4096 * s, o.y + 1024 * s}, {0, 0}, {1, 1}}));
  // Order: canvas fill, picture, then the grid lines and the room.
  const auto at = [&](const ui::PaintOp* op) { return op - f.painter.ops.data(); };
  // Op 0 is the canvas fill, and the picture must be op 1, before any grid line.
  EXPECT_EQ(f.painter.ops.front().color, ui::colors::CANVAS_FILL);
  EXPECT_EQ(at(&img), 1);
  EXPECT_GT(at(f.painter.of(ui::PaintKind::Line).front()), at(&img));

  f.frame();
  EXPECT_EQ(f.textures.sizes.size(), 1u); // kept between frames
}

TEST(CanvasBackground, DroppedWithThePathAndReplacedByAnother) {
  BackgroundFixture f;
  const std::string a = f.file("a.svg", "<svg size='100,50'/>");
  const std::string b =
      f.file("b.png", imaging::TestRasterCodec::encode({3, 2, std::vector<std::uint8_t>(24, 1)},
                                                       imaging::RasterFormat::Png));
  f.floor.background_svg = a;
  f.frame();
  // The background size is in floor units and comes from the picture's own size, 100 x 50.
  EXPECT_EQ(f.state.background_size, (ui::Vec2{100, 50}));
  f.floor.background_svg = b;
  f.frame();
  EXPECT_EQ(f.textures.sizes.back(), (imaging::PictureSize{3, 2}));
  // a.svg got id 7 and b.png id 8. Only 8 remains, so switching paths released the old texture.
  EXPECT_EQ(f.textures.live, (std::vector<ui::TextureId>{8})); // the first one is freed
  f.floor.background_svg.reset();
  f.frame();
  EXPECT_TRUE(f.textures.live.empty());
  EXPECT_FALSE(f.state.background_path);
  EXPECT_TRUE(f.painter.of(ui::PaintKind::Image).empty());
}

TEST(CanvasBackground, UnsupportedPictureShowsNothing) {
  BackgroundFixture f;
  f.floor.background_svg = f.file("plan.gif", "GIF89a");
  f.frame();
  // A GIF is not a supported format, so no upload is attempted at all.
  EXPECT_TRUE(f.textures.sizes.empty());
  EXPECT_FALSE(f.state.background_texture);
  EXPECT_TRUE(f.painter.of(ui::PaintKind::Image).empty());
}

// A GPU that refuses a picture refuses it again: it is not read and decoded in every frame.
TEST(CanvasBackground, RefusedTextureIsRememberedUntilThePictureChanges) {
  BackgroundFixture f;
  // With the limit at 4096, the 5000-wide picture is refused and the 10- and 4000-wide ones are
  // accepted.
  f.textures.max_side = 4096;
  const auto wide = [](std::uint32_t w) {
    return imaging::TestRasterCodec::encode({w, 1, std::vector<std::uint8_t>(w * 4, 9)},
                                            imaging::RasterFormat::Png);
  };
  const std::string path = f.file("wide.png", wide(5000));
  f.floor.background_svg = path;
  for (int i = 0; i < 3; ++i)
    f.frame();
  EXPECT_EQ(f.textures.sizes.size(), 1u);
  // The picture was decoded once over three frames, so the refusal is remembered for this path.
  EXPECT_EQ(f.codec.decodes, 1);
  EXPECT_FALSE(f.state.background_texture);

  // Another picture is tried, and so is the first one once it changed.
  f.floor.background_svg = f.file("small.png", wide(10));
  // A different path is loaded at once, despite the earlier refusal.
  f.frame();
  EXPECT_TRUE(f.state.background_texture);
  // The same path is rewritten with a 4000-wide picture, and the changed file is read again. That
  // makes 3 decodes: wide, small, then the new wide.
  f.file("wide.png", wide(4000));
  f.floor.background_svg = path;
  f.frame();
  EXPECT_EQ(f.codec.decodes, 3);
  EXPECT_EQ(f.state.background_size, (ui::Vec2{4000, 1}));
}

} // namespace
} // namespace plantora::testing
