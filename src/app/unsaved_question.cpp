/*
 * Builds the "Save changes to …?" text and draws it as a centred modal popup with Save, Don't Save
 * and Cancel buttons, returning the current frame's answer. The caller calls show_unsaved_question
 * every frame while a question is pending. The first call opens the popup, and the call that
 * returns an answer closes it; a later call would open it again. Each part of the window is
 * reported to probe_item under a fixed id.
 */
#include "app/unsaved_question.hpp"

#include "app/menu_model.hpp"
#include "app/ui_probe.hpp"
#include "ui/ports/shell.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace plantora::app {

namespace {

constexpr const char* POPUP_ID = "Unsaved Changes##unsaved_question";

// Every answer button has the same 90-pixel width, and height 0 leaves ImGui's default height;
// each is reported to probe_item after it is drawn.
bool answer_button(const char* id, const char* label) {
  const bool clicked = ImGui::Button(label, ImVec2(90.0f, 0.0f));
  probe_item(id, label);
  return clicked;
}

} // namespace

std::string unsaved_question_text(const std::optional<std::filesystem::path>& current_file) {
  return "Save changes to " + (current_file ? recent_file_label(*current_file) : "Untitled") + "?";
}

UnsavedAnswer show_unsaved_question(const std::string& question, ui::Shell& shell) {
  // Opening only when it is not already open lets the same call run every frame; the popup then
  // stays open until CloseCurrentPopup.
  if (!ImGui::IsPopupOpen(POPUP_ID))
    ImGui::OpenPopup(POPUP_ID);
  // Pivot 0.5, 0.5 puts the window's centre, not its corner, on the viewport centre, and
  // ImGuiCond_Always re-centres it every frame.
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings;
  // EndPopup may only follow a BeginPopupModal that returned true, hence the early return.
  if (!ImGui::BeginPopupModal(POPUP_ID, nullptr, flags))
    return UnsavedAnswer::None;
  // The shade fades in with the frames' time.
  if (ImGui::GetCurrentContext()->DimBgRatio < 1.0f)
    shell.request_paced_repaint();
  probe_item("unsaved/window");
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  ImGui::TextUnformatted(question.c_str());
  probe_item("unsaved/question", question);
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  UnsavedAnswer answer = UnsavedAnswer::None;
  if (answer_button("unsaved/save", "Save"))
    answer = UnsavedAnswer::Save;
  ImGui::SameLine();
  if (answer_button("unsaved/dont_save", "Don't Save"))
    answer = UnsavedAnswer::DontSave;
  ImGui::SameLine();
  // Escape counts once per press (no key repeat). Because Cancel is checked last, it overrides a
  // Save or Don't Save from the same frame.
  if (answer_button("unsaved/cancel", "Cancel") ||
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
    answer = UnsavedAnswer::Cancel;
  if (answer != UnsavedAnswer::None)
    ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  return answer;
}

} // namespace plantora::app
