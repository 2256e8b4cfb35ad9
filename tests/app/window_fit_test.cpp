// Windows open inside the program's window, and the Configure Home Assistant window opens beside
// the Add Sensor one.

#include "app/window_fit.hpp"
#include "app_fixture.hpp"

#include <imgui_internal.h>

namespace plantora::testing {
namespace {

using ui::ScreenRect;

TEST(FitInside, MovesThenShrinksOnlyWhatDoesNotFit) {
  const ScreenRect bounds{{0, 0}, {1024, 700}};
  const struct {
    ScreenRect window, fitted;
  } cases[] = {
      {{{60, 60}, {960, 710}}, {{60, 50}, {960, 700}}},     // past the bottom: moved up
      {{{300, 60}, {1200, 300}}, {{124, 60}, {1024, 300}}}, // past the right edge
      {{{-40, -10}, {160, 90}}, {{0, 0}, {200, 100}}},      // past the top-left corner
      {{{60, 60}, {1260, 860}}, {{0, 0}, {1024, 700}}},     // larger: shrunk to the bounds
      {{{10, 20}, {110, 120}}, {{10, 20}, {110, 120}}},     // inside: left alone
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::fit_inside(c.window, bounds), c.fitted)
        << c.window.min.x << "," << c.window.min.y;
}

TEST(SideBySide, RightThenLeftThenMovesTheAnchor) {
  const ScreenRect add{{60, 60}, {410, 300}};
  EXPECT_EQ(app::side_by_side(add, 400, {{0, 0}, {1400, 900}}).x, 418.0f);
  const auto left = app::side_by_side({{500, 60}, {850, 300}}, 400, {{0, 0}, {1024, 700}});
  EXPECT_EQ(left.x, 92.0f);
  EXPECT_EQ(left.anchor_x, 500.0f);
  const auto moved = app::side_by_side(add, 400, {{0, 0}, {800, 600}});
  EXPECT_EQ(moved.anchor_x, 42.0f);
  EXPECT_EQ(moved.x, 400.0f);
}

class WindowFit : public AppTest {
protected:
  ScreenRect rect(const char* name) {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    if (!w) {
      ADD_FAILURE() << "no window " << name;
      return {};
    }
    return {{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
  }
  // The program's window below its menu bar.
  ScreenRect work_area() {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    return {{vp->WorkPos.x, vp->WorkPos.y},
            {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y}};
  }
  bool inside_display(const ScreenRect& r) {
    const ScreenRect d = work_area();
    return r.min.x >= d.min.x && r.min.y >= d.min.y && r.max.x <= d.max.x && r.max.y <= d.max.y;
  }
};

TEST_F(WindowFit, TheLivePreviewOpensInsideASmallWindowAndThenStaysWhereItIsPut) {
  imgui.io().DisplaySize = ImVec2(1024, 700);
  app.preview.auto_refresh = false;
  frame();
  app.open_preview_window();
  frames(3);
  const ScreenRect opened = rect("Live Preview");
  EXPECT_TRUE(inside_display(opened)) << opened.max.y;
  EXPECT_EQ(opened.width(), 900.0f);
  EXPECT_EQ(opened.height(), 650.0f);

  // Moved partly out by the user, it stays there; opened again, it is fitted again.
  ImGui::SetWindowPos("Live Preview", ImVec2(300, 400));
  frames(2);
  EXPECT_EQ(rect("Live Preview").min.y, 400.0f);
  app.preview.window_open = false;
  frames(2);
  app.open_preview_window();
  frames(2);
  EXPECT_TRUE(inside_display(rect("Live Preview")));

  // Narrower than the window's width: it is shrunk to fit.
  app.preview.window_open = false;
  frames(2);
  imgui.io().DisplaySize = ImVec2(800, 600);
  app.open_preview_window();
  frames(2);
  EXPECT_EQ(rect("Live Preview"), work_area());
}

TEST_F(WindowFit, ConfigureHaOpensBesideTheAddSensorWindow) {
  app.project.config_mut().home_assistant = document::HomeAssistantConfig{"http://ha:8123", "t"};
  for (const ImVec2 display : {ImVec2(1400, 900), ImVec2(800, 600)}) {
    SCOPED_TRACE(display.x);
    imgui.io().DisplaySize = display;
    app.add_sensor_type = preview::SensorType::Temperature;
    app.sensor_room_id = "room_1";
    app.add_sensor_dialog_open = true;
    frames(2);
    click("add_sensor/configure_ha");
    frames(2);
    ASSERT_TRUE(app.ha_config_dialog_open);
    const ScreenRect add = rect("Add Sensor");
    const ScreenRect ha = rect("Configure Home Assistant");
    EXPECT_TRUE(inside_display(add));
    EXPECT_TRUE(inside_display(ha));
    EXPECT_GE(ha.min.x, add.max.x); // side by side, nothing hidden
    EXPECT_EQ(ha.min.y, add.min.y);
    click("ha/cancel");
    click("add_sensor/cancel");
    frame();
  }
}

} // namespace
} // namespace plantora::testing
