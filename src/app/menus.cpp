/*
 * Draws the main menu bar and runs each clicked item against PlantoraApp in the same frame. Every
 * button goes through item(), which draws with text_menu_item and records a probe named "menu/"
 * plus its label, while check() edits app fields in place and leaves the menu open. New, Open,
 * Recent and Exit go through run_discarding; the Edit items take their labels and enabling from
 * edit_menu. show_menu_bar returns the bar's height for the layout drawn below it.
 */
#include "app/menus.hpp"

#include "app/menu_model.hpp"
#include "app/plantora_app.hpp"
#include "app/ui_probe.hpp"
#include "app/widgets.hpp"

#include <imgui.h>

#include <string>

namespace plantora::app {

namespace {

// A button item; true when clicked (the menu and its parents then close). `id` is the item's
// identity; the label may hold user text and is shown in full.
bool item(const char* id, const std::string& label, bool enabled = true) {
  // The probe key is built from the label, not from `id`, so a recent file's name gives its item a
  // key of its own.
  const bool clicked = text_menu_item(id, label, enabled);
  probe_item("menu/" + label, label, enabled);
  return clicked;
}

// For fixed items the label serves as the ID too.
bool item(const char* label, bool enabled = true) {
  return item(label, label, enabled);
}

bool item(const char* id, const MenuEntry& entry) {
  return item(id, entry.label, entry.enabled);
}

// Check boxes flip their field and leave the menu open.
void check(const char* label, bool& value, bool enabled = true) {
  if (!enabled)
    ImGui::BeginDisabled();
  ImGui::Checkbox(label, &value);
  if (!enabled)
    ImGui::EndDisabled();
  probe_item(std::string("menu/") + label, label, enabled, value);
}

bool menu(const char* title) {
  const bool open = ImGui::BeginMenu(title);
  // Probed whether or not the menu opened, so every bar title is recorded in each frame.
  probe_item(std::string("menubar/") + title, title);
  return open;
}

void show_recent_files_menu(PlantoraApp& app, ui::Shell& shell) {
  if (app.recent_files.empty()) {
    ImGui::TextUnformatted("No recent files");
    probe_item("menu/No recent files", "No recent files");
    return;
  }
  const auto entries = app.recent_files; // a copy: a click may reorder the live list
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Every recent entry uses the ID "recent", so the index pushed here is what keeps two entries
    // with the same file name apart.
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = item("recent", recent_file_label(entries[i]));
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s", path_text(entries[i]).c_str());
    ImGui::PopID();
    // The command runs after PopID and takes the path from the copy, so it acts on the entry that
    // was clicked even if the list changes.
    if (clicked)
      app.run_discarding({DiscardingCommand::Kind::OpenRecent, entries[i]}, shell);
  }
  ImGui::Separator();
  if (item("Clear Recent Files"))
    app.clear_recent_files();
}

void show_file_menu(PlantoraApp& app, ui::Shell& shell) {
  using Kind = DiscardingCommand::Kind;
  if (item("New Project"))
    app.run_discarding({Kind::NewProject}, shell);
  ImGui::Separator();
  if (item("Open... (Ctrl+O)"))
    app.run_discarding({Kind::Open}, shell);
  if (menu("Recent Files")) {
    show_recent_files_menu(app, shell);
    ImGui::EndMenu();
  }
  if (item("Save (Ctrl+S)"))
    app.save_project();
  if (item("Save As..."))
    app.save_project_as();
  ImGui::Separator();
  if (item("Import SVG as Elements..."))
    app.import_svg_as_elements();
  if (item("Import Background..."))
    app.import_background();
  if (item("Clear Background"))
    app.clear_background();
  ImGui::Separator();
  if (item("Export SVG"))
    app.export_svg();
  if (item("Export PNG"))
    app.export_png();
  if (item("Export PDF"))
    app.export_pdf();
  if (item("Export JSON Config"))
    app.export_json();
  ImGui::Separator();
  if (item("Exit"))
    app.run_discarding({Kind::Exit}, shell);
}

void show_edit_menu(PlantoraApp& app, ui::Shell& shell) {
  // Labels and enabling come from one snapshot of the app, taken before any item in this menu
  // runs.
  const EditMenu m = edit_menu(app);
  if (item("undo", m.undo))
    app.perform_undo();
  if (item("redo", m.redo))
    app.perform_redo();
  ImGui::Separator();
  if (item("copy", m.copy))
    app.copy_selected(shell);
  if (item("paste", m.paste))
    app.paste();
  ImGui::Separator();
  if (item("remove", m.remove))
    app.delete_selected();
  ImGui::Separator();
  if (item("lock", m.lock))
    app.lock_selected(true);
  if (item("unlock", m.unlock))
    app.lock_selected(false);
  ImGui::Separator();
  if (item("group", m.group))
    app.group_selected();
  if (item("ungroup", m.ungroup))
    app.ungroup_selected();
  ImGui::Separator();
  if (item("sync_json", m.sync_json))
    app.json_editor.sync_from_project(app.project);
}

void show_view_menu(PlantoraApp& app) {
  if (item("Reset View")) {
    // Applied at once, unlike Zoom to Fit and Zoom to Selection, which only set flags that
    // run_zoom_requests handles later in the frame.
    app.canvas.zoom = 1.0f;
    app.canvas.pan = {};
  }
  if (item("Zoom to Fit"))
    app.zoom_to_fit_requested = true;
  // Disabled while nothing is selected.
  if (item("Zoom to Selection", !app.canvas.selected_ids.empty()))
    app.zoom_to_selection_requested = true;
  ImGui::Separator();
  check("Show Grid", app.canvas_settings.show_grid);
  check("Snap to Grid", app.canvas_settings.snap_to_grid);
  check("Snap to Elements", app.canvas_settings.snap_to_elements);
  check("Show Minimap", app.canvas.show_minimap);
  ImGui::Separator();
  check("Properties Panel", app.properties_panel_open);
  check("Layers Panel", app.layers_window_open);
  ImGui::Separator();
  check("Auto-save", app.auto_save);
  ImGui::Separator();
  // The label names the mode to switch to; the theme follows dark_mode when update applies it at
  // the start of the next frame.
  if (item("theme", theme_switch_label(app.dark_mode)))
    app.dark_mode = !app.dark_mode;
}

void show_preview_menu(PlantoraApp& app) {
  if (item("Open Preview Window"))
    app.open_preview_window();
}

void show_settings_menu(PlantoraApp& app) {
  if (item("Configure Home Assistant..."))
    app.open_ha_config_dialog();
}

void show_help_menu(PlantoraApp& app) {
  if (item("Keyboard Shortcuts"))
    app.shortcuts_window_open = true;
  ImGui::Separator();
  if (item("About Plantora"))
    app.about_window_open = true;
}

} // namespace

float show_menu_bar(PlantoraApp& app, ui::Shell& shell) {
  // The frame height stands in when the bar does not begin, so the caller still gets a height for
  // its layout.
  float height = ImGui::GetFrameHeight();
  if (ImGui::BeginMainMenuBar()) {
    // Once the bar has begun, its own window height is used.
    height = ImGui::GetWindowHeight();
    if (menu("File")) {
      show_file_menu(app, shell);
      ImGui::EndMenu();
    }
    if (menu("Edit")) {
      show_edit_menu(app, shell);
      ImGui::EndMenu();
    }
    if (menu("View")) {
      show_view_menu(app);
      ImGui::EndMenu();
    }
    if (menu("Preview")) {
      show_preview_menu(app);
      ImGui::EndMenu();
    }
    if (menu("Settings")) {
      show_settings_menu(app);
      ImGui::EndMenu();
    }
    if (menu("Help")) {
      show_help_menu(app);
      ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
  }
  return height;
}

} // namespace plantora::app
