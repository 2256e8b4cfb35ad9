#pragma once
// A PlantoraApp driven headless: ImGui without backend, a recording shell, a test clock, and the
// UI probe to find what a frame drew.

#include "app/plantora_app.hpp"
#include "app/ui_probe.hpp"
#include "support/imgui_headless.hpp"
#include "ui/input/imgui_input_feed.hpp"
#include "ui/input/input_event_queue.hpp"
#include "ui/input/key_codes.hpp"
#include "util/clock.hpp"
#include "util/uuid.hpp"
#include "util/wall_clock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plantora::testing {

class RecordingShell final : public ui::Shell {
public:
  void request_repaint() override { ++repaints; }
  void request_repaint_after(double seconds) override { delayed_repaints.push_back(seconds); }
  void close() override { closed = true; }
  bool take_close_request() override { return std::exchange(close_requested, false); }
  void set_clipboard_text(std::string_view text) override { clipboard.emplace_back(text); }
  std::optional<std::string> clipboard_text() override {
    ++clipboard_reads;
    return system_clipboard;
  }
  std::span<const ui::KeyEvent> key_events() const override { return keys; }
  void open_url(std::string_view url) override { urls.emplace_back(url); }
  // Counts wake-ups from other threads; safe after the shell has gone.
  std::function<void()> frame_waker() override {
    return [w = wakes] { w->fetch_add(1); };
  }

  int repaints = 0;
  std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
  std::vector<double> delayed_repaints;
  bool closed = false;
  bool close_requested = false; // the window's close control was pressed
  std::vector<std::string> clipboard;
  std::vector<std::string> urls;
  // What another program left on the system clipboard; none when it holds no text.
  std::optional<std::string> system_clipboard = std::string();
  int clipboard_reads = 0;
  std::vector<ui::KeyEvent> keys; // this frame's
};

// Native dialogs that answer from a script: each call takes the next answer (a path, or none for
// cancel); an empty script cancels. Every call is recorded with what it was shown.
class ScriptedFileDialogs final : public ui::FileDialogs {
public:
  struct Call {
    bool save = false;
    std::vector<ui::FileFilter> filters;
    std::string proposed_name;
  };

  std::optional<std::filesystem::path> pick_file(const std::vector<ui::FileFilter>& f) override {
    calls.push_back({false, f, {}});
    return next();
  }
  std::optional<std::filesystem::path> save_file(const std::vector<ui::FileFilter>& f,
                                                 const std::string& proposed) override {
    calls.push_back({true, f, proposed});
    return next();
  }

  std::deque<std::optional<std::filesystem::path>> answers;
  std::vector<Call> calls;

private:
  std::optional<std::filesystem::path> next() {
    if (answers.empty())
      return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

inline drawing::Element rect_element(std::string id, std::string name, float x, float y,
                                     float w = 50, float h = 40) {
  drawing::Element e;
  e.id = std::move(id);
  e.name = std::move(name);
  e.shape = drawing::Rect{x, y, w, h};
  return e;
}

class AppTest : public ::testing::Test {
protected:
  // The imaging ports are the caller's; they must outlive the app.
  explicit AppTest(std::optional<std::filesystem::path> recent_files_path = std::nullopt,
                   const imaging::SvgRenderer* svg_renderer = nullptr,
                   const imaging::RasterCodec* raster_codec = nullptr,
                   ui::TexturePort* textures = nullptr,
                   std::shared_ptr<const imaging::BackgroundMethod> background_method = nullptr)
      : app(app::AppEnvironment{.clock = &clock,
                                .recent_files_path = std::move(recent_files_path),
                                .wall_clock = &wall_clock,
                                .uuids = &uuids,
                                .file_dialogs = &dialogs,
                                .svg_renderer = svg_renderer,
                                .raster_codec = raster_codec,
                                .textures = textures,
                                .background_method = std::move(background_method)}) {
    app::set_ui_probe(&probe);
    ImGuiIO& io = imgui.io();
    // Edge resizing needs the backend's mouse cursors, as the real window shell has.
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    io.ClipboardUserData = this;
    io.GetClipboardTextFn = [](void* self) {
      const auto& text = static_cast<AppTest*>(self)->shell.system_clipboard;
      return text ? text->c_str() : nullptr;
    };
    io.SetClipboardTextFn = [](void*, const char*) {};
  }
  ~AppTest() override { app::set_ui_probe(nullptr); }

  // One frame, with its share of the queued input (the window shell's queue and feed).
  void frame() {
    probe.items.clear();
    const auto events = input.take_frame(imgui.io().MouseDragThreshold);
    shell.keys.clear();
    for (const auto& e : events)
      if (const auto* key = std::get_if<ui::KeyEvent>(&e))
        shell.keys.push_back(*key);
    feed.apply(events, imgui.io());
    imgui.frame([&] { app.update(shell); });
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i)
      frame();
  }

  // Frames until the queued input is used up.
  void run_input() {
    do
      frame();
    while (input.waiting());
  }

  // Key events as the window system sends them; `letter` is what the layout prints on the key.
  void key(int code, ui::KeyAction action, int mods = 0, std::optional<char> letter = {}) {
    input.push(
        ui::KeyEvent{code, action, mods, letter ? *letter : ui::layout_letter(nullptr, code)});
  }

  // Press and release of one key with the given modifiers held around it; runs the frames.
  void tap(int code, int mods = 0, std::optional<char> letter = {}) {
    namespace k = ui::keys;
    const std::pair<int, int> modifier_keys[] = {{ui::mods::Control, k::LeftControl},
                                                 {ui::mods::Shift, k::LeftShift},
                                                 {ui::mods::Alt, k::LeftAlt},
                                                 {ui::mods::Super, k::LeftSuper}};
    int held = 0;
    for (const auto& [bit, modifier] : modifier_keys)
      if (mods & bit) {
        key(modifier, ui::KeyAction::Press, held);
        held |= bit;
      }
    key(code, ui::KeyAction::Press, mods, letter);
    key(code, ui::KeyAction::Release, mods, letter);
    for (const auto& [bit, modifier] : modifier_keys)
      if (mods & bit) {
        held &= ~bit;
        key(modifier, ui::KeyAction::Release, held);
      }
    run_input();
  }

  void press(int slot, bool ctrl = false) { tap(slot, ctrl ? ui::mods::Control : 0); }

  const app::ProbedItem& item(std::string_view id) {
    const auto* found = probe.find(id);
    if (!found)
      ADD_FAILURE() << "no item " << id;
    static const app::ProbedItem none;
    return found ? *found : none;
  }

  // Move, press, release at the item's centre; the item must be in the last frame's probe.
  void click(std::string_view id) {
    const auto& it = item(id);
    click_at(ImVec2(it.center_x(), it.center_y()));
  }

  void click_at(ImVec2 p) {
    imgui.mouse_to(p);
    frame();
    imgui.mouse_button(0, true);
    frame();
    imgui.mouse_button(0, false);
    frame();
  }

  // Where a floor point was drawn in the canvas's last frame.
  ImVec2 canvas_screen(float x, float y) const {
    return ImVec2(app.canvas.origin.x + x * app.canvas.scale,
                  app.canvas.origin.y + y * app.canvas.scale);
  }

  void drag(ImVec2 from, ImVec2 to) {
    imgui.mouse_to(from);
    frame();
    imgui.mouse_button(0, true);
    frame();
    for (int i = 1; i <= 4; ++i) {
      imgui.mouse_to(ImVec2(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4));
      frame();
    }
    imgui.mouse_button(0, false);
    frame();
  }

  // Clicks a button of "Save changes to …?" ("unsaved/save", "unsaved/dont_save",
  // "unsaved/cancel") once the question shows: it sizes itself in its first frame.
  void answer(std::string_view button) {
    frame();
    click(button);
  }

  // Opens a menu of the bar: one frame to lay the bar out, then a click on its title.
  void open_menu(std::string_view title) {
    frame();
    click("menubar/" + std::string(title));
    frame(); // a new popup settles its place in its second frame
  }

  std::vector<std::string> status_fields() {
    std::vector<std::string> out;
    for (const auto& i : probe.items)
      if (i.id == "status/field" || i.id == "status/message")
        out.push_back(i.text);
    return out;
  }

  HeadlessImGui imgui;
  util::TestClock clock;
  util::TestWallClock wall_clock;
  util::SequenceUuidSource uuids;
  ScriptedFileDialogs dialogs;
  RecordingShell shell;
  app::UiProbe probe;
  app::PlantoraApp app;
  ui::InputEventQueue input;
  ui::ImGuiInputFeed feed;
};

} // namespace plantora::testing
