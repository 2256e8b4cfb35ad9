#include "app/menu_model.hpp"

#include "app/plantora_app.hpp"

namespace plantora::app {

namespace {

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

// Decodes one UTF-8 sequence at `i`; returns its length, or 0 when it is not well formed.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80)
    return 1;
  std::size_t len = 0;
  unsigned min = 0;
  unsigned cp = 0;
  if ((c & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size())
    return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80)
      return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

std::string sanitize_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (const std::size_t n = utf8_sequence(s, i)) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

} // namespace

MenuEntry undo_entry(const drawing::History& history) {
  return history_entry(history.undo_stack(), "Undo", "Ctrl+Z");
}

MenuEntry redo_entry(const drawing::History& history) {
  return history_entry(history.redo_stack(), "Redo", "Ctrl+Y");
}

EditMenu edit_menu(const PlantoraApp& app) {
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
  m.group = {"Group (Ctrl+G)", app.canvas.selected_ids.size() > 1};
  m.ungroup = {"Ungroup (Ctrl+Shift+G)", any && app.any_selected_grouped()};
  m.sync_json = {"Sync JSON from Canvas", true};
  return m;
}

std::string theme_switch_label(bool dark_mode) {
  return dark_mode ? "Switch to Light Mode" : "Switch to Dark Mode";
}

std::string recent_file_label(const std::filesystem::path& path) {
  const auto name = path.filename();
  return path_text(name.empty() ? path : name);
}

std::string path_text(const std::filesystem::path& path) {
  // On POSIX the bytes come through unchanged, so they are checked here.
  const auto u8 = path.u8string();
  return sanitize_utf8({reinterpret_cast<const char*>(u8.data()), u8.size()});
}

} // namespace plantora::app
