/*
 * Keeps newly opened floating windows inside the main viewport's work area, and works out
 * side-by-side placement next to an anchor window. fit_opened_windows compares the windows shown
 * this frame with those shown last frame, and fits only the newcomers. A window the user later
 * drags past the edge therefore stays where it was put. The two id lists are swapped each frame,
 * so their buffers are reused instead of reallocated.
 */
#include "app/window_fit.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <utility>

namespace plantora::app {

namespace {

constexpr float GAP = 8.0f; // between two windows side by side

// The windows the user places: not the side panels and bars (fixed), not popups, menus,
// tooltips or child regions, not the toolkit's own fallback window.
bool floating(const ImGuiWindow& w) {
  // NoMove is how the fixed panels and bars are told apart from windows the user places.
  constexpr ImGuiWindowFlags not_floating = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup |
                                            ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildMenu |
                                            ImGuiWindowFlags_NoMove;
  return (w.Flags & not_floating) == 0 && !w.IsFallbackWindow;
}

} // namespace

ui::ScreenRect fit_inside(const ui::ScreenRect& window, const ui::ScreenRect& bounds) {
  const float w = std::min(window.width(), bounds.width());
  const float h = std::min(window.height(), bounds.height());
  // Since w is at most the bounds' width, max.x - w is never below min.x, which clamp requires.
  // Example: bounds 0..1000 and a 300-wide window at 900 give x = 700.
  const float x = std::clamp(window.min.x, bounds.min.x, bounds.max.x - w);
  const float y = std::clamp(window.min.y, bounds.min.y, bounds.max.y - h);
  return {{x, y}, {x + w, y + h}};
}

SideBySide side_by_side(const ui::ScreenRect& anchor, float width, const ui::ScreenRect& bounds) {
  if (anchor.max.x + GAP + width <= bounds.max.x)
    return {anchor.min.x, anchor.max.x + GAP};
  if (anchor.min.x - GAP - width >= bounds.min.x)
    return {anchor.min.x, anchor.min.x - GAP - width};
  // Neither side fits, so the pair is placed flush with the right edge, but never left of
  // bounds.min.x. Example: bounds 0..1000, anchor 400 wide, width 500: anchor_x = 1000 - 908 = 92,
  // and the new window goes at 500.
  const float anchor_x = std::max(bounds.min.x, bounds.max.x - (anchor.width() + GAP + width));
  return {anchor_x, anchor_x + anchor.width() + GAP};
}

bool OpenedWindowFitter::fit_opened_windows() {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ui::ScreenRect bounds{{vp->WorkPos.x, vp->WorkPos.y},
                              {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y}};
  std::vector<unsigned>& shown = shown_now_;
  shown.clear();
  bool moved = false;
  for (ImGuiWindow* w : GImGui->Windows) {
    if (!w->Active || w->Hidden || !floating(*w))
      continue;
    // Recorded before the check below, so a window keeps being counted as shown in every frame it
    // stays open.
    shown.push_back(w->ID);
    if (std::ranges::find(shown_, w->ID) != shown_.end())
      continue;
    const ui::ScreenRect now{{w->Pos.x, w->Pos.y},
                             {w->Pos.x + w->SizeFull.x, w->Pos.y + w->SizeFull.y}};
    const ui::ScreenRect fitted = fit_inside(now, bounds);
    if (fitted == now)
      continue;
    ImGui::SetWindowPos(w, ImVec2(fitted.min.x, fitted.min.y));
    // The size is set only when fitting shrank the window, so a window that sizes itself keeps
    // doing so.
    if (fitted.width() != now.width() || fitted.height() != now.height())
      ImGui::SetWindowSize(w, ImVec2(fitted.width(), fitted.height()));
    moved = true;
  }
  // shown_ becomes this frame's list; the old buffer is cleared and refilled next frame.
  std::swap(shown_, shown_now_);
  return moved;
}

} // namespace plantora::app
