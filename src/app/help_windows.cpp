/*
 * Draws two Dear ImGui windows, Keyboard Shortcuts and About, and must be called each frame while
 * they are shown. The shortcut window walks SHORTCUT_SECTIONS and draws each section as a heading
 * followed by a two-column table of key and description. The About window is centred, keeps a
 * fixed width and fits its height to its text. It also shows a clickable email address that hands
 * a mailto link to the shell. Both windows report their items through probe_item under fixed
 * names. The caller-owned open flag is cleared by the window's close button or by the About
 * window's Close button.
 */
#include "app/help_windows.hpp"

#include "app/ui_probe.hpp"
#include "app/widgets.hpp"
#include "ui/ports/shell.hpp"
#include "ui/theme/fonts.hpp"
#include "ui/theme/theme.hpp"

#include <imgui.h>

#include <string>

namespace plantora::app {

namespace {

constexpr std::string_view AUTHOR = "The Plantora developers";
constexpr std::string_view AUTHOR_EMAIL = "developers@plantora.example";
constexpr std::string_view RIGHTS_LINE_1 = "Copyright (c) 2025 The Plantora developers.";
constexpr std::string_view RIGHTS_LINE_2 = "Provided as is, without warranty of any kind.";

// Draws one row and must run between BeginTable and EndTable: the key in the strong monospace font
// in the first column, the description in the second.
void shortcut_row(const ShortcutRow& row) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  {
    FontScope strong(ui::fonts().mono_strong);
    // Passes begin and end pointers because a string_view need not end in a null character.
    ImGui::TextUnformatted(row.key.data(), row.key.data() + row.key.size());
  }
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(row.description.data(), row.description.data() + row.description.size());
}

// Address text in the hyperlink colour, underlined; a click hands "mailto:" to the system.
void email_link(std::string_view address, ui::Rgba color, ui::Shell& shell) {
  // A std::string copy gives CalcTextSize and TextUnformatted a null-terminated string, and the
  // same copy forms the mailto link.
  const std::string text(address);
  const float width = ImGui::CalcTextSize(text.c_str()).x;
  const float avail = ImGui::GetContentRegionAvail().x;
  // Centres the text: with 300 available and a width of 200, the cursor moves 50 right; text wider
  // than the space starts at the left edge.
  if (avail > width)
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - width) / 2);
  ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(color));
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  if (ImGui::IsItemHovered()) {
    // The colour was popped already, so the underline uses the style's ordinary text colour, drawn
    // along the bottom edge of the text's rectangle.
    ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max,
                                        ImGui::GetColorU32(ImGuiCol_Text));
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
      shell.open_url("mailto:" + text);
  }
  probe_item("about/email", text);
}

} // namespace

// In each section, count tells show_shortcuts_window how many of the rows to draw, so it must
// match the filled entries: 3, 5, 6, 5 and 2 here.
const std::array<ShortcutSection, 5> SHORTCUT_SECTIONS = {{
    {"File Operations",
     {{{"Ctrl+N", "New Project"}, {"Ctrl+O", "Open Project"}, {"Ctrl+S", "Save Project"}}},
     3},
    {"Edit",
     {{{"Ctrl+Z", "Undo"},
       {"Ctrl+Y", "Redo"},
       {"Ctrl+C", "Copy"},
       {"Ctrl+V", "Paste"},
       {"Delete", "Delete Selected"}}},
     5},
    {"Tools",
     {{{"V", "Select Tool"},
       {"R", "Rectangle Tool"},
       {"P", "Polygon Tool"},
       {"L", "Line Tool"},
       {"B", "Bezier Tool"},
       {"H", "Pan Tool"}}},
     6},
    {"Drawing",
     {{{"Click first point", "Close Polygon"},
       {"Double-click", "Finish Bezier"},
       {"Right-click", "Finish Bezier / Discard Polygon"},
       {"Escape", "Cancel Drawing"},
       {"Drag handle", "Resize/Rotate"}}},
     5},
    {"View", {{{"Scroll", "Zoom In/Out"}, {"Middle-drag", "Pan Canvas"}}}, 2},
}};

void show_shortcuts_window(bool& open) {
  // A height of 0 lets ImGui fit the height to the contents on first use, while the width starts
  // at 400.
  ImGui::SetNextWindowSize(ImVec2(400.0f, 0.0f), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Keyboard Shortcuts", &open, ImGuiWindowFlags_NoSavedSettings)) {
    probe_item("shortcuts/window");
    for (std::size_t s = 0; s < SHORTCUT_SECTIONS.size(); ++s) {
      const auto& section = SHORTCUT_SECTIONS[s];
      {
        FontScope heading(ui::fonts().heading);
        ImGui::TextUnformatted(section.heading.data(),
                               section.heading.data() + section.heading.size());
      }
      // Cell padding of half the spacing on each side: 40 between columns, 4 between rows.
      ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(20.0f, 2.0f));
      // The heading string also serves as the table id, so each section gets its own table.
      if (ImGui::BeginTable(section.heading.data(), 2, ImGuiTableFlags_SizingFixedFit)) {
        for (std::size_t r = 0; r < section.count; ++r)
          shortcut_row(section.rows[r]);
        ImGui::EndTable();
      }
      ImGui::PopStyleVar();
      // Adds the gap only between sections, never after the last one.
      if (s + 1 < SHORTCUT_SECTIONS.size())
        ImGui::Dummy(ImVec2(0.0f, 10.0f));
    }
  }
  // Called whether or not Begin returned true, as ImGui requires.
  ImGui::End();
}

void show_about_window(bool& open, bool dark_mode, ui::Shell& shell) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // The pivot of 0.5, 0.5 puts the window's centre on the viewport's centre, and ImGuiCond_Always
  // repeats this every frame.
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // Equal minimum and maximum widths fix the width at 350, and the height stays free for the
  // auto-resize flag.
  ImGui::SetNextWindowSizeConstraints(ImVec2(350.0f, 0.0f), ImVec2(350.0f, FLT_MAX));
  constexpr ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
  // With no open pointer the window has no title-bar close button, so only the Close button below
  // clears open.
  if (ImGui::Begin("About Plantora", nullptr, flags)) {
    probe_item("about/window");
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    {
      FontScope title(ui::fonts().title);
      centered_text("Plantora");
    }
    ImGui::Dummy(ImVec2(0.0f, 5.0f));
    centered_text(("Version " + std::string(PRODUCT_VERSION)).c_str());
    centered_text(("Built: " + std::string(BUILD_DATE)).c_str());
    ImGui::Dummy(ImVec2(0.0f, 15.0f));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    centered_text("Created by:");
    {
      FontScope strong(ui::fonts().strong);
      centered_text(std::string(AUTHOR).c_str());
    }
    email_link(AUTHOR_EMAIL, ui::theme_colors(dark_mode).hyperlink, shell);
    ImGui::Dummy(ImVec2(0.0f, 15.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    centered_text(std::string(RIGHTS_LINE_1).c_str());
    {
      FontScope small(ui::fonts().small);
      centered_text(std::string(RIGHTS_LINE_2).c_str());
    }
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(0.0f, 15.0f));
    const float button_width = 80.0f;
    // Centres the button: a 350-wide window places it at x = 135.
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - button_width) / 2);
    if (ImGui::Button("Close", ImVec2(button_width, 0.0f)))
      open = false;
    probe_item("about/Close", "Close");
    ImGui::Dummy(ImVec2(0.0f, 5.0f));
  }
  ImGui::End();
}

} // namespace plantora::app
