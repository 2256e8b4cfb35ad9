#include "app/properties_panel.hpp"

#include "app/floor_commands.hpp"
#include "app/plantora_app.hpp"
#include "app/sensor_palette.hpp"
#include "app/ui_probe.hpp"
#include "app/widgets.hpp"
#include "ui/theme/fonts.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace plantora::app {

namespace {

constexpr float MIN_WIDTH = 150.0f;
constexpr float FIELD_WIDTH = 120.0f;

bool button(const char* label, const char* tooltip, bool enabled = true) {
  if (!enabled)
    ImGui::BeginDisabled();
  const bool clicked = ImGui::Button(label);
  if (!enabled)
    ImGui::EndDisabled();
  probe_item(std::string("properties/") + label, label, enabled);
  if (tooltip && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", tooltip);
  return clicked && enabled;
}

void show_floor_selector(PlantoraApp& app) {
  auto& project = app.project;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Floor:");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-1.0f);
  const std::string current = project.current_floor().name;
  if (begin_text_combo("##floor", current)) {
    for (std::size_t i = 0; i < project.floors().size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      const bool selected = i == project.selected_floor_index;
      if (text_selectable("floor", project.floors()[i].name, selected)) {
        project.selected_floor_index = i;
        // Also for the current floor chosen again, which is no change of floor to follow.
        app.canvas.selected_id.reset();
      }
      probe_item("properties/floor_option", project.floors()[i].name, true, selected);
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  probe_item("properties/floor_combo", current);

  if (button("+", "Add new floor")) {
    add_floor(project);
    app.set_status("Added new floor");
  }
  ImGui::SameLine();
  if (button("-", "Delete current floor", project.floors().size() >= 2))
    app.delete_current_floor();
  ImGui::SameLine();
  // The floor's name is edited in the "Name:" row below; the button has nothing more to do.
  button("Rename", "Rename current floor");
}

// The element editors put their labels in one column, so every field starts at one x.
constexpr const char* EDITOR_LABELS[] = {"ID:", "Name:", "X:", "Y:", "W:", "H:", "Stroke:"};

float editor_label_column() {
  float widest = 0.0f;
  for (const char* label : EDITOR_LABELS)
    widest = std::max(widest, ImGui::CalcTextSize(label).x);
  return widest + ImGui::GetStyle().ItemSpacing.x;
}

void editor_label(const char* label, float column) {
  const float x = ImGui::GetCursorPosX();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label);
  ImGui::SameLine(x + column);
}

// A drag field for a coordinate; values that are not finite are refused, since they could never
// be saved and read back.
bool coordinate_field(const char* label, float& value, float column) {
  editor_label(label, column);
  float edited = value;
  ImGui::PushID(label);
  ImGui::SetNextItemWidth(-1.0f);
  const bool changed =
      ImGui::DragFloat("##v", &edited, 1.0f, 0.0f, 0.0f, "%g") && std::isfinite(edited);
  if (changed)
    value = edited;
  ImGui::PopID();
  probe_item(std::string("properties/") + label);
  return changed;
}

// The selection follows an id typed into the "ID:" field, so the editors stay and the field keeps
// the focus while the user types on.
void follow_renamed_id(ui::CanvasState& canvas, const std::string& old_id,
                       const std::string& new_id) {
  canvas.selected_id = new_id;
  if (canvas.selected_ids.erase(old_id) > 0)
    canvas.selected_ids.insert(new_id);
}

// Returns whether any field changed `e`.
bool show_element_editors(drawing::Element& e, ui::CanvasState& canvas) {
  bool changed = false;
  const float column = editor_label_column();
  editor_label("ID:", column);
  ImGui::SetNextItemWidth(FIELD_WIDTH);
  const std::string old_id = e.id;
  if (ImGui::InputText("##element_id", &e.id)) {
    changed = true;
    if (e.id != old_id)
      follow_renamed_id(canvas, old_id, e.id);
  }
  probe_item("properties/ID:", e.id);
  editor_label("Name:", column);
  ImGui::SetNextItemWidth(FIELD_WIDTH);
  changed |= ImGui::InputText("##element_name", &e.name);
  probe_item("properties/element_name", e.name);
  ImGui::Separator();
  if (auto* rect = std::get_if<drawing::Rect>(&e.shape.kind)) {
    ImGui::TextUnformatted("Rectangle:");
    changed |= coordinate_field("X:", rect->x, column);
    changed |= coordinate_field("Y:", rect->y, column);
    changed |= coordinate_field("W:", rect->width, column);
    changed |= coordinate_field("H:", rect->height, column);
  } else {
    wrapped_text("(Shape properties not yet editable)");
    probe_item("properties/not_editable");
  }
  ImGui::Separator();
  ImGui::TextUnformatted("Style:");
  editor_label("Stroke:", column);
  // Clamped as soon as the field is shown, without any interaction.
  const float clamped = clamp_stroke_width(e.style.stroke_width);
  changed |=
      std::bit_cast<std::uint32_t>(clamped) != std::bit_cast<std::uint32_t>(e.style.stroke_width);
  e.style.stroke_width = clamped;
  ImGui::SetNextItemWidth(-1.0f);
  changed |= ImGui::DragFloat("##stroke", &e.style.stroke_width, 0.1f, 0.0f, 10.0f, "%g",
                              ImGuiSliderFlags_AlwaysClamp);
  e.style.stroke_width = clamp_stroke_width(e.style.stroke_width);
  probe_item("properties/Stroke:");
  return changed;
}

void show_selection(PlantoraApp& app) {
  if (!app.canvas.selected_id) {
    for (const char* line : {"No element selected", "", "Tips:", "- Use tools to draw rooms",
                             "- Click to select", "- Drag to move", "- Delete key to remove"})
      ImGui::TextUnformatted(line);
    probe_item("properties/no_selection");
    return;
  }
  ImGui::TextUnformatted("Selected Element:");
  probe_item("properties/selected_element");
  // The editors work on a copy, so the floor is taken for writing only when a field changed.
  const auto& elements = app.project.current_floor().elements;
  const auto it = std::ranges::find(elements, *app.canvas.selected_id, &drawing::Element::id);
  if (it == elements.end())
    return;
  const auto index = static_cast<std::size_t>(it - elements.begin());
  drawing::Element edited = it->clone();
  if (show_element_editors(edited, app.canvas))
    app.project.current_floor_mut().elements[index] = std::move(edited);
}

} // namespace

float clamp_stroke_width(float value) {
  return std::fmin(std::fmax(value, 0.0f), 10.0f);
}

float show_properties_panel(PlantoraApp& app, float top, float height, float max_width) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float width =
      std::clamp(app.panel_widths.properties, MIN_WIDTH, std::max(MIN_WIDTH, max_width));
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x, top));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::SetNextWindowSizeConstraints(ImVec2(MIN_WIDTH, height),
                                      ImVec2(std::max(MIN_WIDTH, max_width), height));
  float result = width;
  // Scrolls when its contents are taller than the window leaves it, so nothing is out of reach.
  if (begin_panel("Properties##panel", SIDE_PANEL_FLAGS)) {
    result = ImGui::GetWindowWidth();
    {
      FontScope heading(ui::fonts().heading);
      ImGui::TextUnformatted("Properties");
    }
    ImGui::Separator();
    show_floor_selector(app);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Name:");
    ImGui::SameLine();
    std::string floor_name = app.project.current_floor().name;
    if (ImGui::InputText("##floor_name", &floor_name))
      app.project.current_floor_mut().name = std::move(floor_name);
    probe_item("properties/floor_name", app.project.current_floor().name);
    ImGui::Separator();
    show_selection(app);
    ImGui::Separator();
    const bool sensors_open = ImGui::CollapsingHeader("Sensors");
    probe_item("properties/Sensors");
    if (sensors_open)
      show_sensor_placement(app.canvas_settings.placing_sensor_type, app.dark_mode);
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    if (ImGui::Button("Open Preview", ImVec2(ImGui::GetContentRegionAvail().x, 30.0f)))
      app.open_preview_window();
    probe_item("properties/Open Preview", "Open Preview");
  }
  ImGui::End();
  return result;
}

} // namespace plantora::app
