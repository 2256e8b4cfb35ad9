// The canvas through the GPU's retained layers looks as it does painted directly.

#include "document/project.hpp"
#include "platform/gl_layer_cache.hpp"
#include "platform/window_shell.hpp"
#include "ui/canvas/canvas_panel.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <memory>

namespace plantora::platform {
namespace {

struct CanvasScene {
  document::Project project = document::Project::make_default();
  ui::CanvasState state;
  ui::CanvasSettings settings;
  drawing::History history;
  std::unique_ptr<GlLayerCache> layers;

  CanvasScene() {
    document::Floor& floor = project.current_floor_mut();
    for (int i = 0; i < 40; ++i) {
      drawing::Element e;
      e.id = "room_" + std::to_string(i + 1);
      e.name = "Room " + std::to_string(i + 1);
      const float x = static_cast<float>(i % 8) * 90.0f + 10.0f;
      const float y = static_cast<float>(i / 8) * 90.0f + 10.0f;
      e.shape = drawing::Rect{x, y, 120.0f, 70.0f}; // overlapping neighbours
      e.style.fill = drawing::Color{static_cast<std::uint8_t>(i * 6), 120, 200,
                                    static_cast<std::uint8_t>(i % 2 ? 255 : 90)};
      e.style.stroke_width = 1.5f;
      e.rotation = i % 5 == 0 ? 0.3f : 0.0f;
      floor.add_element(std::move(e));
    }
    state.selected_ids = {"room_3", "room_20"};
    state.selected_id = "room_20";
    state.drag_mode = ui::DragMode::Moving; // layers below, between and above the selection
  }
  void frame() {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("canvas", nullptr, ImGuiWindowFlags_NoDecoration);
    ui::show_canvas_panel(project, state, settings, history);
    ImGui::End();
  }
};

// The pixels of the third frame, and how many layer pictures that run showed.
FramePixels canvas_pixels(bool retained, long* shown = nullptr) {
  FramePixels pixels;
  WindowOptions options;
  options.max_frames = 3;
  options.after_frame = [&](WindowShell& shell) {
    pixels = shell.read_framebuffer();
    shell.request_repaint();
  };
  const auto outcome = run_window(options, [retained, shown]() -> FrameUpdate {
    auto scene = std::make_shared<CanvasScene>();
    if (retained) {
      scene->layers = std::make_unique<GlLayerCache>();
      scene->state.layers = scene->layers.get();
    }
    return [scene, shown](ui::Shell&) {
      scene->frame();
      if (shown != nullptr && scene->layers) {
        *shown = scene->layers->pictures_shown();
      }
    };
  });
  EXPECT_TRUE(outcome.has_value());
  return pixels;
}

TEST(CanvasLayers, RetainedFramesMatchDirectOnes) {
  const FramePixels direct = canvas_pixels(false);
  long shown = 0;
  const FramePixels retained = canvas_pixels(true, &shown);
  EXPECT_EQ(shown, 3 * 4); // per frame: below and above the selection, on canvas and minimap
  ASSERT_EQ(direct.width, retained.width);
  ASSERT_EQ(direct.height, retained.height);
  ASSERT_FALSE(direct.rgba.empty());
  // Translucent colours pass through 8-bit premultiplied storage: a level or two may differ.
  int worst = 0;
  long differing = 0;
  for (std::size_t i = 0; i < direct.rgba.size(); ++i) {
    const int d = std::abs(int{direct.rgba[i]} - int{retained.rgba[i]});
    worst = std::max(worst, d);
    differing += d > 0;
  }
  EXPECT_LE(worst, 2) << differing << " channel values differ";
}

} // namespace
} // namespace plantora::platform
