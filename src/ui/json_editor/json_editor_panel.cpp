// The widgets of the configuration panel; the decisions are in json_editor_state.cpp.
#include "ui/json_editor/json_editor_font.hpp"
#include "ui/json_editor/json_editor_state.hpp"
#include "ui/json_editor/json_text_edit.hpp"
#include "ui/theme/fonts.hpp"

#include <imgui.h>

#include <algorithm>

namespace plantora::ui::json_editor {

namespace {

// Maps 0–255 channels to ImGui's 0–1 floats; for example, 255 gives 1.0 and 100 gives about 0.39.
ImVec4 to_vec4(drawing::Color c) {
  return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// Wraps at the panel's width. The push/pop pair restores the text colour for the widgets that
// follow.
void colored_line(const std::string& text, drawing::Color color) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_vec4(color));
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
}

// Keeps the next widget on this row when it fits, so a narrow panel wraps its tool row instead
// of cutting off the check box.
void same_line_if_fits(float next_width) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // The right edge is in screen coordinates. Example: a last item ending at 300 with 8 spacing and
  // a 90-wide next widget needs `right` to be at least 398 to stay on the row.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  if (ImGui::GetItemRectMax().x + style.ItemSpacing.x + next_width <= right)
    ImGui::SameLine();
}

float button_width(const char* label) {
  // Matches how ImGui sizes a default button: the label's width plus the frame padding on both
  // sides.
  return ImGui::CalcTextSize(label).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

} // namespace

std::optional<double> JsonEditorState::show(document::Project& project,
                                            std::optional<std::string>& selected_id,
                                            const util::Clock& clock) {
  // Runs before any widget, so the text drawn this frame already shows canvas changes and
  // debounced applies.
  run_auto_sync(project, clock.now());

  {
    ImFont* heading = fonts().heading;
    // Push and pop are both skipped when the heading font is missing, which keeps them balanced.
    if (heading != nullptr)
      ImGui::PushFont(heading);
    ImGui::TextUnformatted("Configuration (JSON)");
    if (heading != nullptr)
      ImGui::PopFont();
  }
  ImGui::Separator();

  bool first = true;
  // The pieces sit with zero spacing, so they read as one line, for example "Status: " then "Valid
  // JSON" then " [synced]".
  for (const StatusPiece& piece : status_row()) {
    if (!first)
      ImGui::SameLine(0.0f, 0.0f);
    first = false;
    if (piece.color)
      ImGui::TextColored(to_vec4(*piece.color), "%s", piece.text.c_str());
    else
      ImGui::TextUnformatted(piece.text.c_str());
  }

  if (ImGui::Button("Sync from Canvas"))
    sync_from_canvas(project);
  same_line_if_fits(button_width("Apply to Canvas"));
  if (ImGui::Button("Apply to Canvas"))
    apply_to_canvas(project);
  same_line_if_fits(button_width("Validate"));
  if (ImGui::Button("Validate"))
    validate_json();
  // The check box's width: a square of frame height, the inner spacing, then the label.
  same_line_if_fits(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x +
                    ImGui::CalcTextSize("Auto-sync").x);
  ImGui::Checkbox("Auto-sync", &auto_sync);

  // Apply errors are red and validation errors orange; both can show at once.
  if (apply_error)
    colored_line(*apply_error, {255, 100, 100, 255});
  if (const auto* bad = std::get_if<Invalid>(&validation))
    colored_line(bad->message, {255, 150, 100, 255});

  ImGui::Separator();
  // Scrolls both ways: lines of room ids run wider than the panel.
  ImGui::BeginChild("##json_scroll", ImVec2(0.0f, 0.0f), false,
                    ImGuiWindowFlags_HorizontalScrollbar);
  ImFont* mono = json_editor_font();
  if (mono != nullptr)
    ImGui::PushFont(mono);
  const ImGuiStyle& style = ImGui::GetStyle();
  // At least 30 lines tall; a taller child area is filled. Example: a 16 px line height with 3 px
  // padding gives 486.
  const float rows = 30.0f * ImGui::GetTextLineHeight() + 2.0f * style.FramePadding.y;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImVec2 size(avail.x, std::max(rows, avail.y));
  // The last patch and revision let the highlight cache update only what changed; after an edit
  // the revision is none.
  const TextEditResult edit = show_json_text_edit("##json_text", json_text, size, highlight_cache,
                                                  {&text_cache.last_patch(), text_revision});
  if (mono != nullptr)
    ImGui::PopFont();
  ImGui::EndChild();

  // While the text box holds the focus, the caller's selection is cleared.
  if (edit.focused)
    selected_id.reset();
  if (edit.changed)
    text_edited(clock.now());
  return repaint_after();
}

} // namespace plantora::ui::json_editor
