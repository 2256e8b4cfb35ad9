#pragma once
// Labels and enabling rules of the menu items, as plain values.

#include "drawing/history.hpp"

#include <filesystem>
#include <string>

namespace plantora::app {

class PlantoraApp;

struct MenuEntry {
  std::string label;
  bool enabled = true;
  bool operator==(const MenuEntry&) const = default;
};

// "Undo Add Room 1 (Ctrl+Z)", or "Undo (Ctrl+Z)" with nothing to undo; likewise Redo.
MenuEntry undo_entry(const drawing::History& history);
MenuEntry redo_entry(const drawing::History& history);

struct EditMenu {
  MenuEntry undo, redo, copy, paste, remove, lock, unlock, group, ungroup, sync_json;
};
EditMenu edit_menu(const PlantoraApp& app);

// "Switch to Light Mode" while dark, "Switch to Dark Mode" while light.
std::string theme_switch_label(bool dark_mode);

// A recent file's button: its file name, or the whole path when it has none.
std::string recent_file_label(const std::filesystem::path& path);

// Path text with every part that is not valid UTF-8 replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

} // namespace plantora::app
