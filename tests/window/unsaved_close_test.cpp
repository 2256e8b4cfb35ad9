// The real window keeps unsaved work: its close control and File > Exit ask first, and the
// program ends once the question is answered. The pointer is driven through the X server.

#include "app/plantora_app.hpp"
#include "app/ui_probe.hpp"
#include "platform/window_shell.hpp"
#include "ui/theme/fonts.hpp"
#include "util/clock.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <GLFW/glfw3.h>

#include "x11_probe.hpp"

extern "C" {
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
}

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plantora::platform {
namespace {

// Clicks at a point of the window as the server delivers a user's: the pointer moves there,
// then, a frame apart each, the button goes down and up.
class X11Clicker {
public:
  void start(float x, float y) {
    Display* d = glfwGetX11Display();
    // From outside, so that the window sees the pointer enter.
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 1590, 990);
    XWarpPointer(d, None, window_, 0, 0, 0, 0, static_cast<int>(x), static_cast<int>(y));
    XFlush(d);
    x_ = static_cast<int>(x);
    y_ = static_cast<int>(y);
    stage_ = 1;
  }
  // Call once per frame; true while a click is under way.
  bool tick() {
    if (stage_ == 0)
      return false;
    if (++stage_ == 4)
      button(ButtonPress, 0);
    if (stage_ == 7) {
      button(ButtonRelease, Button1Mask);
      stage_ = 0;
    }
    return true;
  }
  Window window_ = 0;

private:
  void button(int type, unsigned state) {
    Display* d = glfwGetX11Display();
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = d;
    e.xbutton.window = window_;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.x = x_;
    e.xbutton.y = y_;
    e.xbutton.button = Button1;
    e.xbutton.state = state;
    e.xbutton.same_screen = True;
    XSendEvent(d, window_, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    XFlush(d);
  }
  int x_ = 0, y_ = 0;
  int stage_ = 0;
};

// One step of the user's: once `ready` has held for a few frames in a row, `act` runs.
struct Step {
  const char* what;
  std::function<bool(const app::UiProbe&)> ready;
  std::function<void()> act;
};

TEST(UnsavedClose, TheCloseControlAndExitAskAndDontSaveEndsTheProgram) {
  util::SteadyClock clock;
  app::UiProbe probe;
  app::set_ui_probe(&probe);
  X11Clicker clicker;
  std::shared_ptr<app::PlantoraApp> app;
  std::size_t step = 0;
  int held = 0;
  std::vector<long> asked_at; // frames drawn while the question was up
  const auto click = [&](const char* id) {
    const app::ProbedItem* it = probe.find(id);
    ASSERT_NE(it, nullptr) << id;
    clicker.start(it->center_x(), it->center_y());
  };
  const auto has = [](const char* id) { return [id](const app::UiProbe& p) { return p.has(id); }; };
  const std::vector<Step> steps = {
      {"draw a room, press the close control", has("canvas/area"),
       [&] {
         drawing::Element room;
         room.id = "room_1";
         room.name = "Room 1";
         room.shape = drawing::Rect{100, 100, 200, 150};
         app->project.current_floor_mut().add_element(room);
         testing::send_close_request(glfwGetX11Display(), clicker.window_);
       }},
      {"Cancel", has("unsaved/cancel"), [&] { click("unsaved/cancel"); }},
      {"File",
       [](const app::UiProbe& p) { return !p.has("unsaved/window") && p.has("menubar/File"); },
       [&] { click("menubar/File"); }},
      {"Exit", has("menu/Exit"), [&] { click("menu/Exit"); }},
      {"Don't Save", has("unsaved/dont_save"), [&] { click("unsaved/dont_save"); }},
  };

  WindowOptions options;
  options.max_frames = 1000;
  options.after_frame = [&](WindowShell& shell) {
    clicker.window_ = glfwGetX11Window(shell.native_window());
    if (probe.has("unsaved/window"))
      asked_at.push_back(shell.frames_drawn());
    if (!clicker.tick() && step < steps.size()) {
      held = steps[step].ready(probe) ? held + 1 : 0;
      if (held == 3) {
        steps[step++].act();
        held = 0;
      }
    }
    shell.request_repaint();
  };
  long frames = 0;
  const auto outcome = run_window(options, [&]() -> FrameUpdate {
    ui::load_fonts(ImGui::GetIO());
    app = std::make_shared<app::PlantoraApp>(
        app::AppEnvironment{.clock = &clock, .recent_files_path = std::nullopt});
    return [&, a = app](ui::Shell& shell) {
      probe.items.clear();
      a->update(shell);
      ++frames;
    };
  });
  app::set_ui_probe(nullptr);
  ASSERT_TRUE(outcome.has_value()) << (outcome ? "" : outcome.error().description);
  EXPECT_EQ(step, steps.size()) << "stuck before: "
                                << (step < steps.size() ? steps[step].what : "");
  EXPECT_LT(frames, 1000) << "the program did not end";
  // Asked twice: after the close control, and after Exit.
  ASSERT_FALSE(asked_at.empty());
  int questions = 1;
  for (std::size_t i = 1; i < asked_at.size(); ++i)
    questions += asked_at[i] != asked_at[i - 1] + 1;
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(app->project.current_floor().elements.size(), 1u);
}

} // namespace
} // namespace plantora::platform
