#include "app/keyboard.hpp"

#include <gtest/gtest.h>

// The cases name only the keys that matter; GCC 12 warns on designated initialisers that omit
// fields with defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace plantora::app {
namespace {

using ui::Tool;

struct Case {
  const char* name;
  KeyboardInput in;
  bool primary;
  bool clipboard;
  KeyboardRequests want;
};

KeyboardInput focused(KeyboardInput in) {
  in.text_field_focused = true;
  return in;
}
KeyboardInput ctrl(KeyboardInput in) {
  in.command_modifier = true;
  return in;
}

TEST(KeyboardRequests, GuardsOfEveryBinding) {
  const Case cases[] = {
      {"R in a text field", focused({.r = true}), true, true, {}},
      {"V in a text field", focused({.v = true}), true, true, {}},
      {"Backspace in a text field", focused({.backspace = true}), true, true, {}},
      {"Delete in a text field", focused({.delete_key = true}), true, true, {}},
      {"Ctrl+S in a text field", focused(ctrl({.s = true})), false, false, {.save = true}},
      {"Ctrl+O in a text field", focused(ctrl({.o = true})), false, false, {.open = true}},
      {"Ctrl+Z in a text field", focused(ctrl({.z = true})), false, false, {}},
      {"Ctrl+Y in a text field", focused(ctrl({.y = true})), false, false, {}},
      {"copy in a text field", focused(ctrl({.copy_event = true})), true, true, {}},
      {"paste in a text field", focused(ctrl({.paste_event = true})), true, true, {}},
      {"Ctrl+Z", ctrl({.z = true}), false, false, {.undo = true}},
      {"Ctrl+Y", ctrl({.y = true}), false, false, {.redo = true}},
      {"Z alone", {.z = true}, false, false, {}},
      {"S alone", {.s = true}, false, false, {}},
      {"Ctrl+R", ctrl({.r = true}), false, false, {}},
      {"Ctrl+V pastes without Select",
       ctrl({.paste_event = true, .v = true}),
       false,
       true,
       {.paste = true}},
      {"V and R together", {.v = true, .r = true}, false, false, {.tool = Tool::Rectangle}},
      {"every tool key",
       {.v = true, .r = true, .p = true, .l = true, .h = true, .b = true},
       false,
       false,
       {.tool = Tool::Bezier}},
      {"H", {.h = true}, false, false, {.tool = Tool::Pan}},
      {"Delete without selection", {.delete_key = true}, false, false, {}},
      {"Backspace with selection", {.backspace = true}, true, false, {.remove = true}},
      {"paste with empty clipboard", ctrl({.paste_event = true}), true, false, {}},
      {"copy without primary", ctrl({.copy_event = true}), false, false, {}},
      {"copy", ctrl({.copy_event = true}), true, false, {.copy = true}},
      {"cut", ctrl({.cut_event = true}), true, false, {.copy = true, .remove = true}},
      {"cut without primary", ctrl({.cut_event = true}), false, false, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(keyboard_requests(c.in, c.primary, c.clipboard), c.want) << c.name;
}

} // namespace
} // namespace plantora::app
