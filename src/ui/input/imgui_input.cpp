#include "ui/input/imgui_input.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace plantora::ui {
namespace {

Vec2 vec(ImVec2 v) {
  return {v.x, v.y};
}

} // namespace

InputFrame read_item_input(PointerTracker& tracker) {
  const ImGuiIO& io = ImGui::GetIO();
  InputFrame in;
  in.hovered = ImGui::IsItemHovered();
  in.middle_down = io.MouseDown[ImGuiMouseButton_Middle];
  in.shift = io.KeyShift;
  // A modal window above takes the Escape key for itself.
  in.escape_pressed = ImGui::GetTopMostPopupModal() == nullptr &&
                      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  in.scroll_delta = {io.MouseWheelH * SCROLL_POINTS_PER_LINE,
                     io.MouseWheel * SCROLL_POINTS_PER_LINE};
  const Vec2 pointer = vec(io.MousePos);
  if (in.hovered) {
    in.hover_pos = pointer;
  }

  if (ImGui::IsItemActivated()) {
    tracker = {};
    for (int b = 0; b < 3; ++b) {
      if (io.MouseClicked[b]) {
        tracker.button = b;
        tracker.double_pending = b == ImGuiMouseButton_Left && io.MouseDoubleClicked[b];
        tracker.shift = io.KeyShift;
        break;
      }
    }
  }
  const int b = tracker.button;
  if (b < 0) {
    return in;
  }
  // A click or drag acts with Shift held at its press as well as with Shift held now.
  in.shift = in.shift || tracker.shift;

  if (ImGui::IsItemActive() && io.MouseDown[b]) {
    in.interact_pos = pointer;
    if (!tracker.dragging && ImGui::IsMouseDragging(b)) {
      // The drag acts from where the button went down, so nothing lags behind the threshold.
      tracker.dragging = true;
      in.drag_started = true;
      in.dragged = true;
      in.interact_pos = vec(io.MouseClickedPos[b]);
      in.drag_delta = pointer - vec(io.MouseClickedPos[b]);
    } else if (tracker.dragging) {
      in.dragged = true;
      in.drag_delta = vec(io.MouseDelta);
    }
    return in;
  }

  // Released (or the area lost the pointer): a drag stops, or a press without one is a click.
  in.interact_pos = pointer;
  if (tracker.dragging) {
    in.drag_stopped = true;
  } else if (!io.MouseReleased[b]) {
    // Lost without a release: neither a click nor a drag.
  } else if (b == ImGuiMouseButton_Left) {
    in.clicked = true;
    in.double_clicked = tracker.double_pending;
  } else if (b == ImGuiMouseButton_Right) {
    in.secondary_clicked = true;
  }
  tracker = {};
  return in;
}

} // namespace plantora::ui
