#include "ui/canvas/canvas_panel.hpp"

#include "ui/canvas/canvas_colors.hpp"
#include "ui/canvas/minimap.hpp"
#include "ui/input/imgui_input.hpp"
#include "ui/paint/imdrawlist_painter.hpp"

#include <imgui.h>

#include <algorithm>

namespace plantora::ui {

void show_canvas_panel(document::Project& project, CanvasState& state,
                       const CanvasSettings& settings, drawing::History& history) {
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ScreenRect r{{pos.x, pos.y},
                     {pos.x + std::max(avail.x, 0.0f), pos.y + std::max(avail.y, 0.0f)}};
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PushClipRect(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), true);
  ImDrawListPainter painter(list);

  if (project.selected_floor_index >= project.floors().size()) {
    painter.rect_filled(r, 0.0f, colors::CANVAS_FILL); // no floor to show
    list->PopClipRect();
    return;
  }
  // Read-only: the input takes the floor for writing only where it changes it, so a frame that
  // only looks leaves the project's revision.
  const document::Floor& floor = project.current_floor();
  const bool has_area = r.width() > 0.0f && r.height() > 0.0f;

  // The minimap's area is submitted first: where two areas overlap, the toolkit gives the pointer
  // to the first, and the minimap lies over the canvas.
  InputFrame minimap_in;
  if (has_area && state.show_minimap && state.minimap_size > 0.0f) {
    const ScreenRect box = minimap_box(r, state.minimap_size);
    ImGui::SetCursorScreenPos(ImVec2(box.min.x, box.min.y));
    ImGui::InvisibleButton("##minimap", ImVec2(box.width(), box.height()),
                           ImGuiButtonFlags_MouseButtonLeft);
    minimap_in = read_item_input(state.minimap_pointer);
  }
  InputFrame canvas_in;
  if (has_area) {
    ImGui::SetCursorScreenPos(pos);
    ImGui::InvisibleButton("##canvas", ImVec2(r.width(), r.height()),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle);
    canvas_in = read_item_input(state.canvas_pointer);
  }

  // The minimap is painted before the canvas takes its input, so both show the same state and
  // share one split of the floor.
  state.load_background(floor);
  state.update_view(r, floor);
  state.paint(painter, floor, settings, canvas_in, project.floors_revision());
  draw_minimap(painter, state, floor, minimap_in, &state.layer_split.last());
  if (state.input_can_act(canvas_in))
    state.handle_input(canvas_in, FloorAccess(project), settings, history);
  list->PopClipRect();
}

} // namespace plantora::ui
