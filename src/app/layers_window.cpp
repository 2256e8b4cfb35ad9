/*
 * Draws the Layers window for the current floor: a "+" button that adds a layer and, for each
 * layer, a visibility checkbox, a lock toggle and the layer's name. Clicks are collected as flag
 * changes while the rows are drawn and are applied together only after the loop has finished.
 */
#include "app/layers_window.hpp"

#include "app/floor_commands.hpp"
#include "app/plantora_app.hpp"
#include "app/ui_probe.hpp"
#include "ui/theme/fonts.hpp"

#include <imgui.h>

#include <string>
#include <vector>

namespace plantora::app {

void show_layers_panel(PlantoraApp& app) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowSize(ImVec2(200.0f, 300.0f), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + 120.0f),
                          ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Layers", nullptr,
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                       ImGuiWindowFlags_NoScrollWithMouse)) {
    const auto& floor = app.project.current_floor();
    if (ImGui::Button("+"))
      add_layer(app.project.current_floor_mut());
    probe_item("layers/+", "+");
    ImGui::SameLine();
    ImGui::TextUnformatted("Layers");
    ImGui::Separator();

    std::vector<LayerFlagChange> changes;
    const std::string lock = ui::lock_symbol();
    // When the font gives no lock symbol, the toggle reads "Lock".
    const std::string lock_text = lock.empty() ? "Lock" : lock;
    for (std::size_t i = 0; i < floor.layers.size(); ++i) {
      const auto& layer = floor.layers[i];
      // Every row uses the same widget labels, so the row index pushed as ID is what tells the
      // rows apart.
      ImGui::PushID(static_cast<int>(i));
      bool visible = layer.visible;
      if (ImGui::Checkbox("##visible", &visible))
        changes.push_back({layer.id, visible, layer.locked});
      probe_item("layers/visible", layer.name, true, layer.visible);
      ImGui::SameLine();
      const ImVec2 lock_size(ImGui::CalcTextSize(lock_text.c_str()).x, 0.0f);
      if (ImGui::Selectable(lock_text.c_str(), layer.locked, 0, lock_size))
        changes.push_back({layer.id, visible, !layer.locked});
      probe_item("layers/lock", layer.name, true, layer.locked);
      ImGui::SameLine();
      ImGui::TextUnformatted(layer.name.c_str());
      probe_item("layers/name", layer.name);
      ImGui::PopID();
    }
    if (!changes.empty())
      apply_layer_changes(app.project.current_floor_mut(), changes);
  }
  ImGui::End();
}

} // namespace plantora::app
