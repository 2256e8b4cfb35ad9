// The Live Preview window keeps its drawing in the app's retained layers: painted once, shown as
// pictures in later frames; a reading that arrives repaints its room's boxes, not the floor.

#include "app/plantora_app.hpp"
#include "support/imgui_headless.hpp"
#include "support/null_shell.hpp"
#include "ui/paint/replay_layer_cache.hpp"
#include "ui/preview/retained_preview_area.hpp"
#include "util/clock.hpp"

#include <gtest/gtest.h>

namespace plantora::testing {
namespace {

TEST(LivePreviewLayers, AReadingRepaintsOnlyTheBoxes) {
  HeadlessImGui imgui;
  util::TestClock clock;
  ui::ReplayLayerCache layers;
  app::PlantoraApp app{app::AppEnvironment{
      .clock = &clock, .recent_files_path = std::nullopt, .canvas_layers = &layers}};
  NullShell shell;
  drawing::Element e;
  e.id = "room_1";
  e.name = "Hall";
  e.shape = drawing::Rect{10, 10, 100, 60};
  app.project.current_floor_mut().add_element(e);
  app.project.sync_config_from_floors();
  // Config is synced from the floors first, so floors[0] and the room entry exist before the
  // sensor is attached.
  app.project.config_mut().floors[0].rooms["room_1"].sensors["temperature"] = {
      "http://x/t", "C", {}, {}};
  // With auto-refresh off no fetch runs; the only reading is the one written by hand below.
  app.preview.auto_refresh = false;
  app.open_preview_window();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      // Each frame moves the test clock by 16 ms before updating the app.
      clock.advance(std::chrono::milliseconds(16));
      imgui.frame([&] { app.update(shell); });
    }
  };
  auto texts = [&] {
    std::vector<std::string> out;
    // The box layer's text ops, in paint order.
    for (const ui::PaintOp& op : layers.layers[ui::PREVIEW_BOX_LAYERS].content.ops)
      if (op.kind == ui::PaintKind::Text)
        out.push_back(op.text);
    return out;
  };
  frames(4); // the window settles its size in the first frames
  // Counts are taken once sizes have settled; the next five frames must repaint neither layer.
  const int floor_settled = layers.layers[ui::PREVIEW_LAYER].repaints;
  const int settled = layers.layers[ui::PREVIEW_BOX_LAYERS].repaints;
  frames(5);
  EXPECT_EQ(layers.layers[ui::PREVIEW_LAYER].repaints, floor_settled);
  EXPECT_EQ(layers.layers[ui::PREVIEW_BOX_LAYERS].repaints, settled);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Hall", "temperature: --C"}));

  {
    // The value is written under the store's mutex, keyed by floor id, room id and sensor name.
    std::lock_guard lock(app.preview.sensor_values->mutex);
    app.preview.sensor_values->floors["ground"]["room_1"]["temperature"] =
        preview::SensorValue::reading(21.456, "C");
  }
  frames(1);
  EXPECT_EQ(layers.layers[ui::PREVIEW_LAYER].repaints, floor_settled);
  // The new reading repaints the box layer once and the floor layer not at all; 21.456 shows with
  // one decimal, as 21.5.
  EXPECT_EQ(layers.layers[ui::PREVIEW_BOX_LAYERS].repaints, settled + 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Hall", "temperature: 21.5C"}));
}

} // namespace
} // namespace plantora::testing
