/*
 * Keeps one probe pointer per thread; probe_item and probe_rect append a record when one is
 * installed and do nothing otherwise, and find and texts_with_prefix search the records
 * afterwards.
 */
#include "app/ui_probe.hpp"

#include <imgui.h>

namespace plantora::app {

namespace {
thread_local UiProbe* active_probe = nullptr;
}

const ProbedItem* UiProbe::find(std::string_view id) const {
  // Searching from the back lets the latest record win when an id repeats.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->id == id)
      return &*it;
  return nullptr;
}

// Every match in recording order, repeats included.
std::vector<std::string> UiProbe::texts_with_prefix(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const auto& item : items)
    if (item.id.starts_with(prefix))
      out.push_back(item.text);
  return out;
}

void set_ui_probe(UiProbe* probe) {
  active_probe = probe;
}

bool ui_probe_active() {
  return active_probe != nullptr;
}

void probe_item(std::string_view id, std::string_view text, bool enabled, bool highlighted) {
  if (!active_probe)
    return;
  // The rectangle of the last submitted ImGui item, so this must follow its widget directly.
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  probe_rect(id, text, min.x, min.y, max.x, max.y, enabled, highlighted);
}

void probe_rect(std::string_view id, std::string_view text, float min_x, float min_y, float max_x,
                float max_y, bool enabled, bool highlighted) {
  if (active_probe)
    active_probe->items.push_back(
        {std::string(id), std::string(text), min_x, min_y, max_x, max_y, enabled, highlighted});
}

} // namespace plantora::app
