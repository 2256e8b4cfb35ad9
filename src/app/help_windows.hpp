#pragma once
// "Keyboard Shortcuts" and "About Plantora".

#include <array>
#include <string_view>

namespace plantora::ui {
class Shell;
}

namespace plantora::app {

struct ShortcutRow {
  std::string_view key;
  std::string_view description;
};

struct ShortcutSection {
  std::string_view heading;
  std::array<ShortcutRow, 6> rows;
  std::size_t count;
};

// The reference card, fixed text.
extern const std::array<ShortcutSection, 5> SHORTCUT_SECTIONS;

inline constexpr std::string_view PRODUCT_VERSION = "0.1.0";
inline constexpr std::string_view BUILD_DATE = "2025-12-12";

// `open` is cleared by the title bar's close button.
void show_shortcuts_window(bool& open);
// `open` is cleared by the "Close" button; the address link goes to the shell.
void show_about_window(bool& open, bool dark_mode, ui::Shell& shell);

} // namespace plantora::app
