// The application's frame in the real window: bars and panels reach the screen.

#include "app/plantora_app.hpp"
#include "platform/window_shell.hpp"
#include "ui/theme/fonts.hpp"
#include "util/clock.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <memory>

namespace plantora::platform {
namespace {

struct Frame {
  FramePixels pixels;
  float scale = 1.0f;
};

Frame application_frame(long frames) {
  util::SteadyClock clock;
  Frame out;
  WindowOptions options;
  options.max_frames = frames;
  options.after_frame = [&](WindowShell& shell) {
    out.scale = shell.content_scale();
    if (shell.frames_drawn() == frames)
      out.pixels = shell.read_framebuffer();
    shell.request_repaint();
  };
  const auto outcome = run_window(options, [&clock]() -> FrameUpdate {
    ui::load_fonts(ImGui::GetIO());
    auto app = std::make_shared<app::PlantoraApp>(
        app::AppEnvironment{.clock = &clock, .recent_files_path = std::nullopt});
    return [app](ui::Shell& shell) { app->update(shell); };
  });
  EXPECT_TRUE(outcome.has_value()) << (outcome ? "" : outcome.error().description);
  return out;
}

// Counts pixels in a box of logical pixels that satisfy `pred`.
template <class Pred> int count(const Frame& f, int x0, int y0, int x1, int y1, Pred pred) {
  int n = 0;
  for (int y = static_cast<int>(y0 * f.scale); y < static_cast<int>(y1 * f.scale); ++y)
    for (int x = static_cast<int>(x0 * f.scale); x < static_cast<int>(x1 * f.scale); ++x)
      if (pred(f.pixels.at(x, y)))
        ++n;
  return n;
}

bool text_like(FramePixels::Rgba p) {
  return p.r > 120 && p.g > 120 && p.b > 120;
}

TEST(ApplicationFrame, DrawsMenuBarToolBarStatusBarSidePanelsAndCanvas) {
  const Frame f = application_frame(4);
  ASSERT_GT(f.pixels.width, 0);
  if (const char* dump = std::getenv("PLANTORA_FRAME_DUMP")) {
    std::ofstream out(dump, std::ios::binary);
    out << "P6\n" << f.pixels.width << " " << f.pixels.height << "\n255\n";
    for (int y = 0; y < f.pixels.height; ++y)
      for (int x = 0; x < f.pixels.width; ++x) {
        const auto p = f.pixels.at(x, y);
        out << p.r << p.g << p.b;
      }
  }
  // Menu titles along the top edge.
  EXPECT_GT(count(f, 0, 0, 300, 18, text_like), 30);
  // The highlighted Select button under the menu bar, in the selection colour.
  EXPECT_GT(count(f, 0, 18, 60, 80,
                  [](auto p) {
                    return p == FramePixels::Rgba{0, 92, 128, 255};
                  }),
            200);
  // The status bar's texts along the bottom edge.
  EXPECT_GT(count(f, 0, 875, 400, 900, text_like), 30);
  // The properties panel's texts on the left, the configuration panel's edge on the right.
  EXPECT_GT(count(f, 0, 90, 200, 300, text_like), 50);
  EXPECT_GT(count(f, 1048, 120, 1053, 860, [](auto p) { return p.r == 60 && p.g == 60; }), 300);
  // The canvas fill in the middle.
  EXPECT_GT(count(f, 600, 400, 650, 450,
                  [](auto p) {
                    return p == FramePixels::Rgba{10, 10, 20, 255};
                  }),
            1000);
}

} // namespace
} // namespace plantora::platform
