/*
 * Builds menu labels and enabled flags from the app state without drawing anything, so the menus
 * and the keyboard handling share one set of rules. The Undo and Redo labels name the top action
 * of their stack, and path labels are made valid UTF-8.
 */
#include "app/menu_model.hpp"

#include "app/plantora_app.hpp"
#include "util/utf8.hpp"

namespace plantora::app {

namespace {

// With an empty stack, the label is just the verb and the keys, and the entry is disabled: for
// example, "Redo (Ctrl+Y)".
MenuEntry history_entry(const std::deque<drawing::Action>& stack, std::string_view verb,
                        std::string_view keys) {
  std::string label(verb);
  if (!stack.empty())
    label += " " + stack.back().description();
  label += " (";
  label += keys;
  label += ")";
  return {label, !stack.empty()};
}

} // namespace

MenuEntry undo_entry(const drawing::History& history) {
  return history_entry(history.undo_stack(), "Undo", "Ctrl+Z");
}

MenuEntry redo_entry(const drawing::History& history) {
  return history_entry(history.redo_stack(), "Redo", "Ctrl+Y");
}

EditMenu edit_menu(const PlantoraApp& app) {
  // `primary` is the single selected id that copy and delete act on; `any` gates the lock, unlock
  // and ungroup items.
  const bool primary = app.canvas.selected_id.has_value();
  const bool any = app.something_selected();
  EditMenu m;
  m.undo = undo_entry(app.history);
  m.redo = redo_entry(app.history);
  m.copy = {"Copy (Ctrl+C)", primary};
  m.paste = {"Paste (Ctrl+V)", !app.clipboard.empty()};
  m.remove = {"Delete (Del)", primary};
  // The predicates are asked only when something is selected.
  m.lock = {"Lock Selected (Ctrl+L)", any && app.any_selected_unlocked()};
  m.unlock = {"Unlock Selected (Ctrl+Shift+L)", any && app.any_selected_locked()};
  // Group needs at least two selected ids.
  m.group = {"Group (Ctrl+G)", app.canvas.selected_ids.size() > 1};
  m.ungroup = {"Ungroup (Ctrl+Shift+G)", any && app.any_selected_grouped()};
  m.sync_json = {"Sync JSON from Canvas", true};
  return m;
}

std::string theme_switch_label(bool dark_mode) {
  return dark_mode ? "Switch to Light Mode" : "Switch to Dark Mode";
}

std::string recent_file_label(const std::filesystem::path& path) {
  // A path such as a root, or one that ends in a separator, has an empty file name; the whole path
  // is shown then.
  const auto name = path.filename();
  return path_text(name.empty() ? path : name);
}

std::string path_text(const std::filesystem::path& path) {
  // On POSIX the bytes come through unchanged, so they are checked here.
  const auto u8 = path.u8string();
  return util::sanitize_utf8({reinterpret_cast<const char*>(u8.data()), u8.size()},
                             util::Utf8Replacement::EachByte);
}

} // namespace plantora::app
