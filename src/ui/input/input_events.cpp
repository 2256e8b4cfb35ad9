#include "ui/input/input_events.hpp"

namespace plantora::ui {

char layout_letter(const char* key_name, int key) {
  const bool ascii = key_name != nullptr && key_name[0] > 0 && key_name[0] < 0x7f;
  if (ascii && key_name[1] == '\0') {
    // The layout prints one ASCII character on the key: it is that letter, or none.
    const char c = key_name[0];
    if (c >= 'a' && c <= 'z')
      return static_cast<char>(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c : 0;
  }
  // Key codes of letters are their upper-case ASCII codes.
  if (key >= 'A' && key <= 'Z')
    return static_cast<char>(key);
  return 0;
}

} // namespace plantora::ui
