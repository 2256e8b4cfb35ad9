/*
 * Checks in one table how a frame's key events become editor requests, in two stages.
 * read_keyboard_input folds each case's events with the text-field focus and the Super-as-command
 * flag into an input. keyboard_requests then turns that input, with the primary and clipboard
 * flags, into a KeyboardRequests that must equal the case's want. The cases cover text-field
 * guards, modifier combinations, presses against releases, printed letters of other layouts and
 * the platform's command key.
 */
#include "app/keyboard.hpp"

#include "ui/input/key_codes.hpp"

#include <gtest/gtest.h>

#include <vector>

// The cases name only the fields that matter; GCC 12 warns on designated initialisers that omit
// fields with defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace plantora::app {
namespace {

using ui::KeyAction;
using ui::KeyEvent;
using ui::Tool;
namespace k = ui::keys;
namespace m = ui::mods;

// A key event at the US position `key`, printing `letter` (by default the position's letter).
KeyEvent ev(int key, int mods = 0, KeyAction action = KeyAction::Press, char letter = 0) {
  // The aggregate takes key, action, mods, letter in that order. A nonzero letter simulates
  // another layout: ev('Y', m::Control, KeyAction::Press, 'Z') is the US Y position printing Z,
  // and the QWERTZ case expects undo from it.
  return {key, action, mods, letter != 0 ? letter : ui::layout_letter(nullptr, key)};
}
// The char converts to the key code, so an uppercase letter names its US key position. The result
// is a press carrying only Control.
KeyEvent ctrl(char key) {
  return ev(key, m::Control);
}

// Positional initialisers fill name, events, focused, primary, clipboard and want in this order.
// So {..., true, true, true, {}} is a focused text field with both a primary and a clipboard
// present, expecting no request.
struct Case {
  const char* name;
  std::vector<KeyEvent> events;
  bool focused = false;
  bool primary = false;
  bool clipboard = false;
  // A default KeyboardRequests expects nothing, and each designated field sets only what the frame
  // must ask for. For example, {.copy = true, .remove = true} is what a cut expects.
  KeyboardRequests want;
  // Declared after want, so only the command-key cases that end in a trailing true set it; every
  // other case runs with false.
  bool super_is_command = false;
};

// All cases share one test, so one failing case does not hide the rest.
TEST(KeyboardRequests, FromTheKeyEventsOfAFrame) {
  const Case cases[] = {
      // Text field guards.
      {"R in a text field", {ev('R')}, true, true, true, {}},
      {"V in a text field", {ev('V')}, true, true, true, {}},
      {"Backspace in a text field", {ev(k::Backspace)}, true, true, true, {}},
      {"Delete in a text field", {ev(k::Delete)}, true, true, true, {}},
      {"Ctrl+S in a text field", {ctrl('S')}, true, false, false, {.save = true}},
      {"Ctrl+O in a text field", {ctrl('O')}, true, false, false, {.open = true}},
      {"Ctrl+Z in a text field", {ctrl('Z')}, true, false, false, {}},
      {"Ctrl+Y in a text field", {ctrl('Y')}, true, false, false, {}},
      {"Ctrl+C in a text field", {ctrl('C')}, true, true, true, {}},
      {"Ctrl+V in a text field", {ctrl('V')}, true, true, true, {}},
      {"Shift+Delete in a text field", {ev(k::Delete, m::Shift)}, true, true, true, {}},
      {"Ctrl+N in a text field", {ctrl('N')}, true, false, false, {.new_project = true}},
      {"Ctrl+L in a text field", {ctrl('L')}, true, true, false, {}},
      {"Ctrl+G in a text field", {ctrl('G')}, true, true, false, {}},
      {"Ctrl+Shift+G in a text field", {ev('G', m::Control | m::Shift)}, true, true, false, {}},
      // Bindings and their modifiers.
      {"Ctrl+Z", {ctrl('Z')}, false, false, false, {.undo = true}},
      {"Ctrl+N", {ctrl('N')}, false, false, false, {.new_project = true}},
      {"Ctrl+Shift+N", {ev('N', m::Control | m::Shift)}, false, false, false, {}},
      {"Ctrl+L", {ctrl('L')}, false, false, false, {.lock = true}},
      {"Ctrl+Shift+L", {ev('L', m::Control | m::Shift)}, false, false, false, {.unlock = true}},
      {"Ctrl+G", {ctrl('G')}, false, false, false, {.group = true}},
      {"Ctrl+Shift+G", {ev('G', m::Control | m::Shift)}, false, false, false, {.ungroup = true}},
      // AltGr is Ctrl+Alt: it types letters.
      {"Ctrl+Alt+L", {ev('L', m::Control | m::Alt)}, false, false, false, {}},

      {"Ctrl+Shift+Z", {ev('Z', m::Control | m::Shift)}, false, false, false, {.undo = true}},
      {"Ctrl+Y", {ctrl('Y')}, false, false, false, {.redo = true}},
      {"Z alone", {ev('Z')}, false, false, false, {}},
      {"S alone", {ev('S')}, false, false, false, {}},
      {"Ctrl+R", {ctrl('R')}, false, false, false, {}},
      {"Ctrl+V pastes without Select", {ctrl('V')}, false, false, true, {.paste = true}},
      {"V and R together", {ev('V'), ev('R')}, false, false, false, {.tool = Tool::Rectangle}},
      {"R and V together", {ev('R'), ev('V')}, false, false, false, {.tool = Tool::Rectangle}},
      {"every tool key",
       {ev('V'), ev('R'), ev('P'), ev('L'), ev('H'), ev('B')},
       false,
       false,
       false,
       {.tool = Tool::Bezier}},
      {"H", {ev('H')}, false, false, false, {.tool = Tool::Pan}},
      {"Delete without selection", {ev(k::Delete)}, false, false, false, {}},
      {"Backspace with selection", {ev(k::Backspace)}, false, true, false, {.remove = true}},
      {"Ctrl+Delete with selection",
       {ev(k::Delete, m::Control)},
       false,
       true,
       false,
       {.remove = true}},
      {"paste with empty clipboard", {ctrl('V')}, false, true, false, {}},
      {"copy without primary", {ctrl('C')}, false, false, false, {}},
      {"copy", {ctrl('C')}, false, true, false, {.copy = true}},
      {"cut", {ctrl('X')}, false, true, false, {.copy = true, .remove = true}},
      {"cut without primary", {ctrl('X')}, false, false, false, {}},
      // The text fields' other clipboard keystrokes.
      {"Ctrl+Insert", {ev(k::Insert, m::Control)}, false, true, true, {.copy = true}},
      {"Shift+Insert", {ev(k::Insert, m::Shift)}, false, true, true, {.paste = true}},
      {"Shift+Delete",
       {ev(k::Delete, m::Shift)},
       false,
       true,
       true,
       {.copy = true, .remove = true}},
      {"Insert alone", {ev(k::Insert)}, false, true, true, {}},
      {"Ctrl+Shift+Insert", {ev(k::Insert, m::Control | m::Shift)}, false, true, true, {}},
      // Presses and repeats count, releases do not; each with its own modifiers.
      {"a repeat of Ctrl+V",
       {ev('V', m::Control, KeyAction::Repeat)},
       false,
       false,
       true,
       {.paste = true}},
      {"a release of R", {ev('R', 0, KeyAction::Release)}, false, false, false, {}},
      {"a release of Z with Ctrl",
       {ev('Z', m::Control, KeyAction::Release)},
       false,
       false,
       false,
       {}},
      {"Ctrl+Z, then V after Ctrl went up",
       {ctrl('Z'), ev(k::LeftControl, m::Control, KeyAction::Release), ev('V')},
       false,
       false,
       true,
       {.tool = Tool::Select, .undo = true}},
      // The layout's printed letter, not the US position.
      {"QWERTZ: the key printed Z",
       {ev('Y', m::Control, KeyAction::Press, 'Z')},
       false,
       false,
       false,
       {.undo = true}},
      {"QWERTZ: the key printed Y",
       {ev('Z', m::Control, KeyAction::Press, 'Y')},
       false,
       false,
       false,
       {.redo = true}},
      {"AZERTY: the key printed A at Q",
       {ev('Q', 0, KeyAction::Press, 'A')},
       false,
       false,
       false,
       {}},
      {"AZERTY: the key printed Q at A",
       {ev('A', 0, KeyAction::Press, 'Q')},
       false,
       false,
       false,
       {}},
      {"Dvorak: the key printed V at the US period",
       {ev(46, m::Control, KeyAction::Press, 'V')},
       false,
       false,
       true,
       {.paste = true}},
      // The Super key: the command key only where the platform says so.
      {"Super+Z off macOS", {ev('Z', m::Super)}, false, false, false, {}},
      {"Super+R off macOS", {ev('R', m::Super)}, false, false, false, {.tool = Tool::Rectangle}},
      {"Cmd+Z on macOS", {ev('Z', m::Super)}, false, false, false, {.undo = true}, true},
      {"Cmd+R on macOS", {ev('R', m::Super)}, false, false, false, {}, true},
      {"Cmd+G on macOS", {ev('G', m::Super)}, false, false, false, {.group = true}, true},
      {"Ctrl+Super+G off macOS", {ev('G', m::Control | m::Super)}, false, false, false, {}},
      {"Ctrl+Z on macOS", {ctrl('Z')}, false, false, false, {.undo = true}, true},
  };
  // Each case is independent: a fresh input is read from its own events, and no state carries over
  // between rows.
  for (const auto& c : cases) {
    // Focus and the Super flag enter only at this stage; the primary and clipboard flags enter
    // only at the next.
    const auto in = read_keyboard_input(c.events, c.focused, c.super_is_command);
    // The case name is streamed into the failure message, since every row reports from the same
    // line.
    EXPECT_EQ(keyboard_requests(in, c.primary, c.clipboard), c.want) << c.name;
  }
}

} // namespace
} // namespace plantora::app
