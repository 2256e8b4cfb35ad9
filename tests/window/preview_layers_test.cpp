// The Live Preview area through the GPU's retained layers looks as it does painted directly: the
// room boxes in transparent bands over the floor, overlapping boxes of different bands included.

#include "document/config.hpp"
#include "document/project.hpp"
#include "platform/gl_layer_cache.hpp"
#include "platform/window_shell.hpp"
#include "ui/paint/imdrawlist_painter.hpp"
#include "ui/preview/retained_preview_area.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <memory>

namespace plantora::platform {
namespace {

struct PreviewScene {
  document::Floor floor{"ground", "Ground"};
  document::FloorConfig config{"ground", "Ground", "", {}};
  preview::SensorValues values;
  // Four rooms a band: the thirty rooms fill all eight bands.
  ui::RetainedPreviewArea area{ui::BoxBanding{8, 4}};
  std::unique_ptr<GlLayerCache> layers;
  int frames = 0;

  PreviewScene() {
    floor.viewbox_width = 800;
    floor.viewbox_height = 500;
    for (int i = 0; i < 30; ++i) {
      drawing::Element e;
      e.id = "room_" + std::to_string(i + 1);
      const float x = static_cast<float>(i % 6) * 120.0f + 20.0f;
      const float y = static_cast<float>(i / 6) * 90.0f + 20.0f;
      if (i % 3 == 1)
        e.shape = drawing::Polygon{{{x, y}, {x + 140, y + 10}, {x + 60, y + 40}, {x + 70, y + 80}}};
      else if (i % 3 == 2)
        e.shape = drawing::Line{{x, y}, {x + 150, y + 70}};
      else
        e.shape = drawing::Rect{x, y, 140.0f, 80.0f}; // overlapping neighbours
      e.style.fill = drawing::Color{static_cast<std::uint8_t>(i * 8), 120, 200,
                                    static_cast<std::uint8_t>(i % 2 ? 255 : 90)};
      e.style.stroke_width = 1.5f + static_cast<float>(i % 3);
      floor.add_element(std::move(e));
      config.rooms["room_" + std::to_string(i + 1)] = {
          "Room " + std::to_string(i + 1), x + 70, y + 40, {{"temperature", {"", "C", {}, {}}}}};
    }
    values.floors["ground"]["room_1"]["temperature"] = preview::SensorValue::reading(21.456, "C");
    values.floors["ground"]["room_2"]["temperature"] =
        preview::SensorValue::failure("Timeout", "C");
  }
  void frame() {
    // Before the third frame a reading of a middle band's room arrives.
    if (++frames == 3)
      values.floors["ground"]["room_14"]["temperature"] = preview::SensorValue::reading(19.04, "C");
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("preview", nullptr, ImGuiWindowFlags_NoDecoration);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(pos, ImVec2(pos.x + avail.x, pos.y + avail.y), true);
    ui::ImDrawListPainter painter(list);
    area.paint(painter, layers.get(), {{pos.x, pos.y}, {pos.x + avail.x, pos.y + avail.y}}, floor,
               &config, values);
    list->PopClipRect();
    ImGui::End();
  }
};

struct PreviewRun {
  FramePixels pixels;
  long shown = 0;
  long repaints = 0;
};

// The pixels of the third frame.
PreviewRun preview_pixels(bool retained) {
  PreviewRun run;
  WindowOptions options;
  options.max_frames = 3;
  options.after_frame = [&](WindowShell& shell) {
    run.pixels = shell.read_framebuffer();
    shell.request_repaint();
  };
  const auto outcome = run_window(options, [retained, &run]() -> FrameUpdate {
    auto scene = std::make_shared<PreviewScene>();
    if (retained)
      scene->layers = std::make_unique<GlLayerCache>();
    return [scene, &run](ui::Shell&) {
      scene->frame();
      if (scene->layers) {
        run.shown = scene->layers->pictures_shown();
        run.repaints = scene->layers->repaints();
      }
    };
  });
  EXPECT_TRUE(outcome.has_value());
  return run;
}

TEST(PreviewLayers, RetainedFramesMatchDirectOnes) {
  const PreviewRun direct = preview_pixels(false);
  const PreviewRun retained = preview_pixels(true);
  EXPECT_EQ(retained.shown, 3 * 9);    // the floor and eight bands in every frame
  EXPECT_EQ(retained.repaints, 9 + 1); // then only the band of the room with the new reading
  ASSERT_EQ(direct.pixels.width, retained.pixels.width);
  ASSERT_EQ(direct.pixels.height, retained.pixels.height);
  ASSERT_FALSE(direct.pixels.rgba.empty());
  // Translucent colours pass through 8-bit premultiplied storage: a level or two may differ.
  int worst = 0;
  long differing = 0;
  for (std::size_t i = 0; i < direct.pixels.rgba.size(); ++i) {
    const int d = std::abs(int{direct.pixels.rgba[i]} - int{retained.pixels.rgba[i]});
    worst = std::max(worst, d);
    differing += d > 0;
  }
  EXPECT_LE(worst, 2) << differing << " channel values differ";
}

} // namespace
} // namespace plantora::platform
