#include "ui/input/input_event_queue.hpp"

#include "support/imgui_headless.hpp"
#include "ui/input/imgui_input_feed.hpp"
#include "ui/input/key_codes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace plantora::ui {
namespace {

namespace k = keys;

KeyEvent press(int key, int mods = 0) {
  return {key, KeyAction::Press, mods, layout_letter(nullptr, key)};
}
KeyEvent repeat(int key, int mods = 0) {
  return {key, KeyAction::Repeat, mods, layout_letter(nullptr, key)};
}
KeyEvent release(int key, int mods = 0) {
  return {key, KeyAction::Release, mods, layout_letter(nullptr, key)};
}

std::vector<std::vector<InputEvent>> frames_of(const std::vector<InputEvent>& events) {
  InputEventQueue queue;
  for (const auto& e : events)
    queue.push(e);
  std::vector<std::vector<InputEvent>> frames;
  while (queue.waiting())
    frames.push_back(queue.take_frame(6.0f));
  return frames;
}

using Frames = std::vector<std::vector<InputEvent>>;

Vec2 vec(ImVec2 v) {
  return {v.x, v.y};
}

TEST(InputEventQueue, EachKeyAndButtonChangesAtMostOncePerFrameAndNothingOvertakes) {
  const auto z = press('Z', mods::Control);
  const auto y = press('Y', mods::Control);
  const auto ctrl = press(k::LeftControl);
  const auto ctrl_up = release(k::LeftControl, mods::Control);
  const auto z_up = release('Z', mods::Control);
  const auto y_up = release('Y', mods::Control);
  // "ctrl+z ctrl+z ctrl+y" sent at once.
  EXPECT_EQ(
      frames_of({ctrl, z, z_up, ctrl_up, ctrl, z, z_up, ctrl_up, ctrl, y, y_up, ctrl_up}),
      (Frames{{ctrl, z}, {z_up, ctrl_up}, {ctrl, z}, {z_up, ctrl_up}, {ctrl, y}, {y_up, ctrl_up}}));
  // A held key's repeats: one a frame, each with the modifiers held for it.
  const auto v = press('V', mods::Control);
  const auto v_again = repeat('V', mods::Control);
  const auto v_up = release('V');
  EXPECT_EQ(frames_of({ctrl, v, v_again, v_again, ctrl_up, v_up}),
            (Frames{{ctrl, v}, {v_again}, {v_again}, {ctrl_up, v_up}}));
  // After a press, a modifier changes only in the next frame, so the press keeps its modifiers:
  // "ctrl+a" as automation sends it lets go of Ctrl first.
  const auto ctrl_a = press('A', mods::Control);
  const auto ctrl_a_up = release('A');
  const auto shift = press(k::LeftShift);
  const auto shift_up = release(k::LeftShift, mods::Shift);
  EXPECT_EQ(frames_of({ctrl, ctrl_a, ctrl_up, ctrl_a_up}),
            (Frames{{ctrl, ctrl_a}, {ctrl_up, ctrl_a_up}}));
  EXPECT_EQ(frames_of({release('B'), ctrl, shift, ctrl_a}),
            (Frames{{release('B'), ctrl, shift, ctrl_a}}));
  EXPECT_EQ(frames_of({shift, ButtonEvent{0, true}, shift_up, ButtonEvent{0, false}}),
            (Frames{{shift, ButtonEvent{0, true}}, {shift_up, ButtonEvent{0, false}}}));
  // A click acts at its release: Shift let go after it waits for the next frame.
  EXPECT_EQ(frames_of({shift, ButtonEvent{0, true}, ButtonEvent{0, false}, shift_up}),
            (Frames{{shift, ButtonEvent{0, true}}, {ButtonEvent{0, false}}, {shift_up}}));
  // A tap between two frames is a press in one frame and a release in the next.
  const ButtonEvent down{0, true};
  const ButtonEvent up{0, false};
  const ButtonEvent right_down{1, true};
  EXPECT_EQ(frames_of({down, up, down, up}), (Frames{{down}, {up}, {down}, {up}}));
  EXPECT_EQ(frames_of({down, right_down, up}), (Frames{{down, right_down}, {up}}));
  // Typed text keeps its place among the keys; characters never wait for each other.
  const CharEvent a{'a'};
  const CharEvent b{'b'};
  const auto backspace = press(k::Backspace);
  const auto backspace_up = release(k::Backspace);
  EXPECT_EQ(frames_of({a, b, backspace, backspace_up, a}),
            (Frames{{a, b, backspace}, {backspace_up, a}}));
  // Keys without a code share one.
  EXPECT_EQ(frames_of({press(-1), press(-1)}), (Frames{{press(-1)}, {press(-1)}}));
  EXPECT_TRUE(frames_of({}).empty());
}

TEST(InputEventQueue, APressIsTakenWhereItHappenedAndADragGoesOnInTheFrameAfterItsStart) {
  const PointerEvent at_press{{100, 100}};
  const PointerEvent near{{103, 100}}; // within the threshold of 6
  const PointerEvent past{{106, 100}};
  const PointerEvent on{{150, 120}};
  const PointerEvent end{{200, 140}};
  const ButtonEvent down{0, true};
  const ButtonEvent up{0, false};
  // A drag sent at once: the press at its place, the moves up to the threshold, the rest, and
  // the release where the last move left the pointer.
  EXPECT_EQ(frames_of({near, at_press, down, near, past, on, end, up}),
            (Frames{{near, at_press, down}, {near, past}, {on, end}, {up}}));
  // A click that jitters less than the threshold; a double click.
  EXPECT_EQ(frames_of({at_press, down, near, up}), (Frames{{at_press, down}, {near}, {up}}));
  EXPECT_EQ(frames_of({at_press, down, up, down, up}),
            (Frames{{at_press, down}, {up}, {down}, {up}}));
  // Pressed before any move: the first move may already be the drag.
  EXPECT_EQ(frames_of({down, near, on, up}), (Frames{{down}, {near}, {on}, {up}}));
  // Keys and the wheel keep their place among the moves, and modifiers the moves made with them.
  const auto shift = press(k::LeftShift);
  const auto shift_up = release(k::LeftShift, mods::Shift);
  const auto escape = press(k::Escape);
  const WheelEvent wheel{{0, 1}};
  EXPECT_EQ(frames_of({at_press, wheel, near, escape, release(k::Escape), on}),
            (Frames{{at_press, wheel}, {near, escape}, {release(k::Escape), on}}));
  EXPECT_EQ(frames_of({shift, near, shift_up, on, CharEvent{'a'}, end}),
            (Frames{{shift, near}, {shift_up, on, CharEvent{'a'}, end}}));
  // Leaving the window is a move of its own.
  const PointerEvent left{{}, true};
  EXPECT_EQ(frames_of({down, left, on, up}), (Frames{{down}, {left}, {on}, {up}}));
}

TEST(InputEventQueue, TheFeedGivesTheToolkitEveryPressAndTheModifiersHeldForIt) {
  testing::HeadlessImGui gui;
  ImGuiIO& io = gui.io();
  InputEventQueue queue;
  ImGuiInputFeed feed;
  for (const InputEvent& e : std::vector<InputEvent>{
           press(k::LeftControl), press('Z', mods::Control), release('Z', mods::Control),
           release(k::LeftControl, mods::Control), press(k::Delete), release(k::Delete),
           ButtonEvent{0, true}, ButtonEvent{0, false}, CharEvent{0x3b1}})
    queue.push(e);
  struct Seen {
    bool ctrl, z, del, mouse;
    unsigned chars;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  while (queue.waiting()) {
    feed.apply(queue.take_frame(io.MouseDragThreshold), io);
    gui.frame([&] {
      seen.push_back({io.KeyCtrl, ImGui::IsKeyPressed('Z', false),
                      ImGui::IsKeyPressed(k::Delete, false), ImGui::IsMouseClicked(0),
                      static_cast<unsigned>(io.InputQueueCharacters.Size)});
    });
  }
  EXPECT_EQ(seen, (std::vector<Seen>{{true, true, false, false, 0},
                                     {false, false, true, false, 0},
                                     {false, false, false, true, 0},
                                     {false, false, false, false, 1}}));
  ImGuiIO fresh_buttons;
  feed.write_pointer(fresh_buttons);
  EXPECT_FALSE(fresh_buttons.MouseDown[0]);
}

// While moves wait, the backend's live reading of the pointer is ahead of the events.
TEST(ImGuiInputFeed, ThePointerStaysWhereTheEventsLeftIt) {
  testing::HeadlessImGui gui;
  ImGuiIO& io = gui.io();
  ImGuiInputFeed feed;
  const std::vector<InputEvent> events{PointerEvent{{10, 20}}, ButtonEvent{0, true},
                                       WheelEvent{{1, 2}}, WheelEvent{{0, 1}}};
  feed.apply(events, io);
  EXPECT_EQ(vec(io.MousePos), Vec2(10, 20));
  EXPECT_EQ(io.MouseWheelH, 1.0f);
  EXPECT_EQ(io.MouseWheel, 3.0f);
  ImGuiIO live;
  live.MousePos = ImVec2(300, 400);
  feed.write_pointer(live);
  EXPECT_EQ(vec(live.MousePos), Vec2(10, 20));
  EXPECT_TRUE(live.MouseDown[0]);
  // Once the pointer has left, the backend's reading holds.
  feed.apply(std::vector<InputEvent>{PointerEvent{{}, true}}, io);
  live.MousePos = ImVec2(300, 400);
  feed.write_pointer(live);
  EXPECT_EQ(vec(live.MousePos), Vec2(300, 400));
}

// The text fields' Ctrl+A/C/V/X/Y/Z follow the printed letters as the program's shortcuts do.
TEST(ImGuiInputFeed, LetterKeysReachTheToolkitByTheirPrintedLetter) {
  testing::HeadlessImGui gui;
  ImGuiIO& io = gui.io();
  ImGuiInputFeed feed;
  // Part of a French key table: US places and what the layout prints on them.
  const struct {
    int key;
    const char* name;
    char slot; // the toolkit's letter, 0 for none
  } azerty[] = {{'Q', "a", 'A'}, {'A', "q", 'Q'}, {'W', "z", 'Z'},
                {'Z', "w", 'W'}, {';', "m", 'M'}, {'M', ",", 0}};
  for (const auto& c : azerty) {
    const KeyEvent down{c.key, KeyAction::Press, mods::Control, layout_letter(c.name, c.key)};
    std::vector<InputEvent> events{press(k::LeftControl), down};
    feed.apply(events, io);
    gui.frame([&] {
      for (int letter = 'A'; letter <= 'Z'; ++letter)
        EXPECT_EQ(ImGui::IsKeyPressed(letter, false), letter == c.slot)
            << c.name << " " << static_cast<char>(letter);
      EXPECT_EQ(ImGui::IsKeyPressed(c.key, false), c.key == c.slot);
      EXPECT_TRUE(io.KeyCtrl);
    });
    // Released under another layout: the slot its press took is freed all the same.
    events = {KeyEvent{c.key, KeyAction::Release, mods::Control, 0}, release(k::LeftControl)};
    feed.apply(events, io);
    gui.frame([&] {
      for (int letter = 'A'; letter <= 'Z'; ++letter)
        EXPECT_FALSE(ImGui::IsKeyDown(letter)) << c.name;
    });
  }
}

TEST(LayoutLetter, ThePrintedLetterElseThePosition) {
  const struct {
    const char* name;
    int key;
    char want;
  } cases[] = {
      {"z", 'Y', 'Z'},         {"Z", 'Y', 'Z'},      {nullptr, 'Q', 'Q'},
      {"\xd1\x8f", 'Z', 'Z'}, // Cyrillic: the usual places
      {",", 'M', 0},           {"\xc3\xa9", '2', 0}, {"1", '1', 0},
      {nullptr, k::Delete, 0}, {"", 'A', 'A'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(layout_letter(c.name, c.key), c.want) << (c.name ? c.name : "(none)") << c.key;
}

} // namespace
} // namespace plantora::ui
