// The real window in this process, on the display that run-under-xvfb provides.

#include "app/plantora_app.hpp"
#include "platform/window_shell.hpp"
#include "util/clock.hpp"
#include "util/log.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <GLFW/glfw3.h>

#include "x11_probe.hpp"

// GLFW's X11 access (its native header wants the XRandR headers, which nothing else needs).
extern "C" {
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
}

#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace plantora::platform {
namespace {

// Runs the window with Plantora's application and returns the pixels of frame `frames`; `each`
// sees the shell after every frame. Frames follow one another without input.
FramePixels plantora_frame(long frames, const std::function<void(WindowShell&)>& each = {}) {
  util::SteadyClock clock;
  FramePixels last;
  WindowOptions options;
  options.max_frames = frames;
  options.after_frame = [&](WindowShell& shell) {
    if (each) {
      each(shell);
    }
    if (shell.frames_drawn() == frames) {
      last = shell.read_framebuffer();
    }
    shell.request_repaint();
  };
  const auto outcome = run_window(options, [&clock]() -> FrameUpdate {
    auto app = std::make_shared<app::PlantoraApp>(
        app::AppEnvironment{.clock = &clock, .recent_files_path = std::nullopt});
    return [app](ui::Shell& shell) { app->update(shell); };
  });
  EXPECT_TRUE(outcome.has_value()) << (outcome ? "" : outcome.error().description);
  return last;
}

// The callback the shell installed, read back by swapping it out and in again.
template <class Callback>
Callback installed(GLFWwindow* window, Callback (*set)(GLFWwindow*, Callback)) {
  const Callback callback = set(window, nullptr);
  set(window, callback);
  return callback;
}

// Eight frames of a window whose application only calls `each_frame`; `send` calls the shell's
// callbacks after the third, as the window system does when all of it arrives before one frame.
// The events alone must keep the frames coming: a frame a second is only a safety net.
bool run_with_input(const std::function<void(GLFWwindow*)>& send,
                    const std::function<void(ui::Shell&)>& each_frame) {
  WindowOptions options;
  options.after_frame = [&](WindowShell& shell) {
    if (shell.frames_drawn() == 3)
      send(shell.native_window());
    if (shell.frames_drawn() == 8)
      shell.close();
  };
  return run_window(options,
                    [&]() -> FrameUpdate {
                      return [&](ui::Shell& shell) {
                        each_frame(shell);
                        shell.request_repaint_after(1.0);
                      };
                    })
      .has_value();
}

std::set<std::tuple<int, int, int>> colours(const FramePixels& pixels) {
  std::set<std::tuple<int, int, int>> seen;
  for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
    seen.emplace(pixels.rgba[i], pixels.rgba[i + 1], pixels.rgba[i + 2]);
  }
  return seen;
}

TEST(WindowShell, OpensTheApplicationWindowAndDrawsItsFrames) {
  float scale = 0;
  int width = 0;
  int height = 0;
  std::string title;
  const auto pixels = plantora_frame(4, [&](WindowShell& shell) {
    scale = shell.content_scale();
    glfwGetWindowSize(shell.native_window(), &width, &height);
    title = testing::window_name(glfwGetX11Display(), glfwGetX11Window(shell.native_window()));
  });
  EXPECT_EQ(title, "Plantora");
  EXPECT_EQ(width, static_cast<int>(1400 * scale));
  EXPECT_EQ(height, static_cast<int>(900 * scale));
  ASSERT_EQ(pixels.width, width);
  ASSERT_EQ(pixels.height, height);
  // Something was drawn: not the black of an untouched buffer.
  const auto seen = colours(pixels);
  ASSERT_FALSE(seen.empty());
  EXPECT_FALSE(seen.size() == 1 && *seen.begin() == std::tuple(0, 0, 0));
}

TEST(WindowShell, CannotBeMadeSmallerThan800By600) {
  std::optional<std::pair<int, int>> hint;
  std::pair<int, int> size_after{0, 0};
  float scale = 1;
  plantora_frame(8, [&](WindowShell& shell) {
    GLFWwindow* window = shell.native_window();
    scale = shell.content_scale();
    if (shell.frames_drawn() == 1) {
      hint = testing::minimum_size_hint(glfwGetX11Display(), glfwGetX11Window(window));
      glfwSetWindowSize(window, 600, 400);
    }
    glfwGetWindowSize(window, &size_after.first, &size_after.second);
  });
  // The window manager enforces the limit from the window's size hints.
  ASSERT_TRUE(hint.has_value());
  EXPECT_EQ(hint->first, static_cast<int>(800 * scale));
  EXPECT_EQ(hint->second, static_cast<int>(600 * scale));
  // A bare X server has no window manager to enforce them; where one runs, it must hold.
  if (size_after.first >= 800 * scale) {
    EXPECT_GE(size_after.second, 600 * scale);
  } else {
    std::cout << "[ note ] no window manager enforces size limits on this display\n";
  }
}

// A frame of ImGui reaches the screen: a red square in logical pixels at (100, 100).
TEST(WindowShell, RendersImGuiDrawingsInLogicalPixels) {
  FramePixels pixels;
  float scale = 1;
  WindowOptions options;
  options.max_frames = 2;
  options.after_frame = [&](WindowShell& shell) {
    scale = shell.content_scale();
    pixels = shell.read_framebuffer();
    shell.request_repaint();
  };
  const auto outcome = run_window(options, []() -> FrameUpdate {
    return [](ui::Shell&) {
      ImGui::GetForegroundDrawList()->AddRectFilled({100, 100}, {140, 140},
                                                    IM_COL32(255, 0, 0, 255));
    };
  });
  ASSERT_TRUE(outcome.has_value());
  const auto inside = static_cast<int>(120 * scale);
  const auto outside = static_cast<int>(160 * scale);
  EXPECT_EQ(pixels.at(inside, inside), (FramePixels::Rgba{255, 0, 0, 255}));
  EXPECT_NE(pixels.at(outside, outside), (FramePixels::Rgba{255, 0, 0, 255}));
  EXPECT_NE(pixels.at(inside, outside), (FramePixels::Rgba{255, 0, 0, 255}));
}

// With nothing requested the loop would wait for input for ever; these frames come only from
// the requests and events each test makes, and the window's close ends the loop.
TEST(WindowShell, DelayedRepaintsDrawFramesAndCloseEndsTheLoop) {
  long frames = 0;
  const auto outcome = run_window(WindowOptions{}, [&frames]() -> FrameUpdate {
    return [&frames](ui::Shell& shell) {
      if (++frames == 8) {
        shell.close();
      }
      shell.request_repaint_after(0.01);
    };
  });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(frames, 8);
}

// The close control asks the frame: one that takes the request keeps the window, one that does
// not take it lets the window close.
TEST(WindowShell, TheFrameThatTakesACloseRequestDecidesWhetherTheWindowCloses) {
  long frames = 0;
  long kept_at = 0;
  WindowOptions options;
  options.max_frames = 200;
  options.after_frame = [&](WindowShell& shell) {
    if (frames == 3 || frames == 10)
      testing::send_close_request(glfwGetX11Display(), glfwGetX11Window(shell.native_window()));
    shell.request_repaint();
  };
  const auto outcome = run_window(options, [&]() -> FrameUpdate {
    return [&](ui::Shell& shell) {
      ++frames;
      // The first request is taken and answered by keeping the window open.
      if (kept_at == 0 && shell.take_close_request())
        kept_at = frames;
    };
  });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_GT(kept_at, 3);
  EXPECT_GT(frames, 10);
  EXPECT_LT(frames, 200) << "the second request did not close the window";
}

TEST(WindowShell, AQuickKeyTapBetweenTwoFramesStillCountsAsAPress) {
  std::vector<std::pair<bool, bool>> delete_pressed_down; // per frame
  GLFWkeyfun key_callback = nullptr;
  WindowOptions options;
  options.after_frame = [&](WindowShell& shell) {
    GLFWwindow* window = shell.native_window();
    if (shell.frames_drawn() == 3) {
      // Both events arrive before the next frame, as when a frame is slow.
      key_callback = installed(window, glfwSetKeyCallback);
      key_callback(window, GLFW_KEY_DELETE, 0, GLFW_PRESS, 0);
      key_callback(window, GLFW_KEY_DELETE, 0, GLFW_RELEASE, 0);
    }
    if (shell.frames_drawn() == 6) {
      shell.close();
    }
  };
  const auto outcome = run_window(options, [&]() -> FrameUpdate {
    return [&](ui::Shell&) {
      delete_pressed_down.emplace_back(ImGui::IsKeyPressed(GLFW_KEY_DELETE, false),
                                       ImGui::IsKeyDown(GLFW_KEY_DELETE));
    };
  });
  ASSERT_TRUE(outcome.has_value());
  // The key events alone, with no repaint request, drew frames 4 to 6.
  ASSERT_EQ(delete_pressed_down.size(), 6u);
  EXPECT_EQ(delete_pressed_down[3], std::pair(true, true));
  EXPECT_EQ(delete_pressed_down[4], std::pair(false, false));
  for (int i : {0, 1, 2, 5}) {
    EXPECT_FALSE(delete_pressed_down[i].first) << "frame " << i + 1;
  }
}

// GLFW's callbacks only feed the queue; each frame takes one change per key or button from it, and
// the events alone keep the frames coming until the queue is empty.
TEST(WindowShell, QueuedKeysButtonsAndTextReachOneFrameEachInOrder) {
  struct Seen {
    std::vector<ui::KeyEvent> keys;
    bool clicked = false;
    bool released = false;
    int chars = 0;
  };
  std::vector<Seen> seen;
  const auto send = [](GLFWwindow* window) {
    const auto key = installed(window, glfwSetKeyCallback);
    const auto button = installed(window, glfwSetMouseButtonCallback);
    const auto typed = installed(window, glfwSetCharCallback);
    // Ctrl+V held for two system repeats, then a click and a letter, all before one frame.
    key(window, GLFW_KEY_LEFT_CONTROL, 0, GLFW_PRESS, 0);
    key(window, GLFW_KEY_V, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
    key(window, GLFW_KEY_V, 0, GLFW_REPEAT, GLFW_MOD_CONTROL);
    key(window, GLFW_KEY_V, 0, GLFW_REPEAT, GLFW_MOD_CONTROL);
    key(window, GLFW_KEY_V, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
    key(window, GLFW_KEY_LEFT_CONTROL, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    typed(window, 'a');
  };
  ASSERT_TRUE(run_with_input(send, [&](ui::Shell& shell) {
    const auto keys = shell.key_events();
    seen.push_back({{keys.begin(), keys.end()},
                    ImGui::IsMouseClicked(0),
                    ImGui::IsMouseReleased(0),
                    ImGui::GetIO().InputQueueCharacters.Size});
  }));
  ASSERT_EQ(seen.size(), 8u);
  using ui::KeyAction;
  const ui::KeyEvent ctrl_down{GLFW_KEY_LEFT_CONTROL, KeyAction::Press, 0, 0};
  const ui::KeyEvent ctrl_up{GLFW_KEY_LEFT_CONTROL, KeyAction::Release, GLFW_MOD_CONTROL, 0};
  const ui::KeyEvent v{GLFW_KEY_V, KeyAction::Press, GLFW_MOD_CONTROL, 'V'};
  const ui::KeyEvent v_again{GLFW_KEY_V, KeyAction::Repeat, GLFW_MOD_CONTROL, 'V'};
  const ui::KeyEvent v_up{GLFW_KEY_V, KeyAction::Release, GLFW_MOD_CONTROL, 'V'};
  using Keys = std::vector<ui::KeyEvent>;
  EXPECT_EQ(seen[3].keys, (Keys{ctrl_down, v}));
  EXPECT_EQ(seen[4].keys, (Keys{v_again}));
  EXPECT_EQ(seen[5].keys, (Keys{v_again}));
  EXPECT_EQ(seen[6].keys, (Keys{v_up, ctrl_up}));
  EXPECT_TRUE(seen[6].clicked);
  EXPECT_FALSE(seen[6].released);
  EXPECT_TRUE(seen[7].keys.empty());
  EXPECT_TRUE(seen[7].released);
  EXPECT_EQ(seen[7].chars, 1);
  for (int i : {0, 1, 2}) {
    EXPECT_TRUE(seen[i].keys.empty()) << "frame " << i + 1;
  }
}

// A drag through the shell's callbacks: a press at (100, 100), moves to (150, 120) and
// (200, 140), and the release there.
void send_drag(GLFWwindow* window) {
  const auto move = installed(window, glfwSetCursorPosCallback);
  const auto button = installed(window, glfwSetMouseButtonCallback);
  move(window, 100, 100);
  button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
  move(window, 150, 120);
  move(window, 200, 140);
  button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
}

// A press, its moves and its release that reach one frame: the frames see the press where it
// happened and a drag from there, not everything where the pointer is when they are drawn.
TEST(WindowShell, APointerGestureReachingOneFrameIsSeenWhereItHappened) {
  struct Seen {
    ImVec2 pos;
    bool clicked, dragging, released;
    float wheel;
  };
  std::vector<Seen> seen;
  const auto send = [](GLFWwindow* window) {
    send_drag(window);
    installed(window, glfwSetScrollCallback)(window, 0, 1);
    installed(window, glfwSetCursorPosCallback)(window, 210, 150);
  };
  ASSERT_TRUE(run_with_input(send, [&](ui::Shell&) {
    const ImGuiIO& io = ImGui::GetIO();
    seen.push_back({io.MousePos, ImGui::IsMouseClicked(0), ImGui::IsMouseDragging(0),
                    ImGui::IsMouseReleased(0), io.MouseWheel});
  }));
  ASSERT_EQ(seen.size(), 8u);
  const auto at = [&](std::size_t frame, float x, float y) {
    return seen[frame].pos.x == x && seen[frame].pos.y == y;
  };
  EXPECT_TRUE(at(3, 100, 100) && seen[3].clicked);
  EXPECT_TRUE(at(4, 150, 120) && seen[4].dragging);
  EXPECT_TRUE(at(5, 200, 140) && seen[5].dragging);
  EXPECT_TRUE(at(6, 200, 140) && seen[6].released && seen[6].wheel == 1.0f);
  EXPECT_TRUE(at(7, 210, 150) && seen[7].wheel == 0.0f);
}

// The close control pressed right after a drag, all of it before one frame: the request waits
// until the release has reached the application (a rectangle it finishes is a change to ask
// about), and is due in the very next frame; one that no frame takes then closes the window.
TEST(WindowShell, ACloseRequestWaitsForTheInputBeforeIt) {
  const auto send = [](GLFWwindow* window) {
    send_drag(window);
    installed(window, glfwSetWindowCloseCallback)(window);
  };
  std::vector<std::pair<bool, bool>> released_taken; // per frame
  ASSERT_TRUE(run_with_input(send, [&](ui::Shell& shell) {
    const bool released = ImGui::IsMouseReleased(0);
    released_taken.emplace_back(released, shell.take_close_request());
  }));
  ASSERT_EQ(released_taken.size(), 8u);
  EXPECT_EQ(released_taken[6], std::pair(true, false));
  EXPECT_EQ(released_taken[7], std::pair(false, true));
  for (int i = 0; i < 6; ++i)
    EXPECT_FALSE(released_taken[i].second) << "frame " << i + 1;

  std::vector<bool> released;
  WindowOptions options;
  options.max_frames = 30;
  options.after_frame = [&](WindowShell& shell) {
    if (shell.frames_drawn() == 3)
      send(shell.native_window());
    shell.request_repaint_after(1.0);
  };
  ASSERT_TRUE(run_window(options, [&]() -> FrameUpdate {
                return [&](ui::Shell&) { released.push_back(ImGui::IsMouseReleased(0)); };
              }).has_value());
  ASSERT_EQ(released.size(), 8u) << "the window closed before the release or long after it";
  EXPECT_TRUE(released[6]);
}

// With no program owning the X clipboard, GLFW reports "X11: Failed to convert selection to
// string"; that is a notice of the window system, not an error of the program.
TEST(WindowShell, AnEmptyClipboardIsNoErrorRecord) {
  const auto read_clipboard = [](std::string_view filter) {
    std::ostringstream log;
    util::install_logging_to(util::parse_log_filter(filter), log);
    std::optional<std::string> text = "unread";
    const auto outcome = run_window(WindowOptions{}, [&]() -> FrameUpdate {
      return [&](ui::Shell& shell) {
        text = shell.clipboard_text();
        shell.close();
      };
    });
    util::install_logging(util::parse_log_filter(std::nullopt), util::LogColour::Never);
    EXPECT_TRUE(outcome.has_value());
    EXPECT_EQ(text, std::nullopt);
    return log.str();
  };
  EXPECT_EQ(read_clipboard("error"), "");
  EXPECT_NE(read_clipboard("debug").find("X11: Failed to convert selection to string"),
            std::string::npos);
}

} // namespace
} // namespace plantora::platform
