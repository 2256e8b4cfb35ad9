/*
 * These tests drive the real canvas panel through a headless ImGui context. They cover what the
 * CanvasState tests feed by hand: ImGui's own click-versus-drag threshold and double-click timing,
 * the minimap claiming the pointer over its box, and the draw lists built for a very large floor.
 * PanelFixture::at moves the mouse, sets button 0 up or down and runs one whole frame. Each frame
 * puts the panel in a window with no decoration or padding that fills the display.
 */
#include "support/imgui_headless.hpp"
#include "ui/canvas/canvas_fixture.hpp"
#include "ui/canvas/canvas_panel.hpp"

#include "util/uuid.hpp"

#include <gtest/gtest.h>

namespace plantora::ui {
namespace {

// The canvas in a window filling an 800 x 500 display, without padding, so the canvas rectangle
// is the display and floor units are pixels.
struct PanelFixture {
  testing::HeadlessImGui gui{{800.0f, 500.0f}};
  document::Project project = document::Project::make_default();
  CanvasState state;
  CanvasSettings settings;
  drawing::History history;
  util::SequenceUuidSource uuids;

  PanelFixture() {
    state.uuids = &uuids;
    // This flag lets ImGui split a draw list past 65536 vertices using ImDrawCmd::VtxOffset. The
    // last test depends on it.
    gui.io().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset; // as the GL backend
    settings.snap_to_grid = false;
    settings.snap_to_elements = false;
  }
  document::Floor& floor() { return project.current_floor_mut(); }

  void frame() {
    gui.frame([&] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize(gui.io().DisplaySize);
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
      ImGui::Begin("canvas", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoScrollWithMouse);
      show_canvas_panel(project, state, settings, history);
      ImGui::End();
      ImGui::PopStyleVar();
    });
  }
  void at(ImVec2 p, bool down) {
    gui.mouse_to(p);
    gui.mouse_button(0, down);
    frame();
  }
};

TEST(CanvasPanel, PressAndReleaseInPlaceIsAClickAndMovementIsADrag) {
  PanelFixture f;
  f.floor().add_element(testing::rect_element("a", 100, 100, 100, 100));
  // A first frame with the button up puts the pointer down, so the next frame is a fresh press.
  f.at({300, 300}, false);
  f.at({150, 150}, true);
  f.at({152, 151}, true); // under the drag threshold
  f.at({152, 151}, false);
  EXPECT_EQ(f.state.selected_id, "a");
  EXPECT_EQ(f.floor().elements[0].shape, drawing::Shape(drawing::Rect{100, 100, 100, 100}));

  // A drag acts from where the button went down and follows the pointer exactly.
  f.at({150, 150}, true);
  // The pointer moves from (150, 150) to (190, 180), a delta of (40, 30), so the room goes from
  // (100, 100) to (140, 130). The whole drag is one undo entry.
  f.at({170, 160}, true);
  f.at({190, 180}, true);
  f.at({190, 180}, false);
  EXPECT_EQ(f.floor().elements[0].shape, drawing::Shape(drawing::Rect{140, 130, 100, 100}));
  EXPECT_EQ(f.history.undo_stack().size(), 1u);
  EXPECT_EQ(f.state.drag_mode, DragMode::Idle);
}

TEST(CanvasPanel, DoubleClickFinishesABezierPath) {
  PanelFixture f;
  f.settings.tool = Tool::Bezier;
  f.at({10, 10}, false);
  for (ImVec2 p : {ImVec2{10, 10}, ImVec2{100, 10}, ImVec2{200, 100}}) {
    f.at(p, true);
    f.at(p, false);
    // A one-second frame is longer than ImGui's double-click time, so the next press is a new
    // single click.
    f.gui.io().DeltaTime = 1.0f; // keep these apart from double clicks
    f.frame();
    f.gui.io().DeltaTime = 1.0f / 60.0f;
  }
  f.at({300, 300}, true);
  f.at({300, 300}, false);
  f.at({300, 300}, true); // second press: a double click
  f.at({300, 300}, false);
  ASSERT_EQ(f.floor().elements.size(), 1u);
  const auto& path = std::get<drawing::Path>(f.floor().elements[0].shape.kind);
  // Two segments are one MoveTo and one CubicTo.
  EXPECT_EQ(path.segments.size(), 2u); // five points: one curve
  EXPECT_FALSE(f.state.drawing_bezier);
}

TEST(CanvasPanel, TheMinimapTakesThePointerOverItsBox) {
  PanelFixture f;
  f.settings.tool = Tool::Rectangle;
  f.at({20, 400}, false);
  f.at({20, 400}, true); // inside the minimap box (10, 340)-(160, 490)
  f.at({60, 450}, true);
  f.at({60, 450}, false);
  EXPECT_TRUE(f.floor().elements.empty());
  // A changed pan shows the drag moved the view instead of drawing a rectangle.
  EXPECT_NE(f.state.pan, Vec2{});

  f.state.show_minimap = false; // then the area belongs to the canvas again
  f.state.pan = {};
  f.at({20, 400}, true);
  f.at({60, 450}, true);
  f.at({60, 450}, false);
  // Without the minimap, the same 40 x 50 drag draws a room.
  EXPECT_EQ(f.floor().elements.size(), 1u);
}

TEST(CanvasPanel, TenThousandElementsDrawIntoSaneDrawLists) {
  PanelFixture f;
  // The window follows the display size, so the panel grows to 1600 x 1000.
  f.gui.io().DisplaySize = {1600, 1000};
  for (int i = 0; i < 10'000; ++i) {
    // This lays out 100 columns by 100 rows of 6 x 4 rooms, 8 units apart across and 5 down, so
    // all of them are on screen.
    const float x = static_cast<float>(i % 100) * 8.0f;
    const float y = static_cast<float>(i / 100) * 5.0f;
    drawing::Element e = testing::rect_element("room_" + std::to_string(i + 1), x, y, 6, 4);
    e.name = "Room " + std::to_string(i + 1);
    f.floor().add_element(std::move(e));
  }
  f.frame();
  const ImDrawData* data = ImGui::GetDrawData();
  ASSERT_NE(data, nullptr);
  std::size_t vertices = 0;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    vertices += static_cast<std::size_t>(list->VtxBuffer.Size);
    unsigned int indices = 0;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      // Each command's index range must lie inside the list's index buffer, and each index plus
      // the command's VtxOffset must name an existing vertex.
      ASSERT_LE(cmd.IdxOffset + cmd.ElemCount, static_cast<unsigned>(list->IdxBuffer.Size));
      for (unsigned int k = cmd.IdxOffset; k < cmd.IdxOffset + cmd.ElemCount; ++k) {
        ASSERT_LT(cmd.VtxOffset + list->IdxBuffer[static_cast<int>(k)],
                  static_cast<unsigned>(list->VtxBuffer.Size));
      }
      indices += cmd.ElemCount;
    }
    // The commands together must cover the whole index buffer, with no gaps or overlaps.
    EXPECT_EQ(indices, static_cast<unsigned>(list->IdxBuffer.Size));
  }
  EXPECT_GT(vertices, 65536u); // the case that needs vertex offsets
}

} // namespace
} // namespace plantora::ui
