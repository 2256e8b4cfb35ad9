#include "platform/window_shell.hpp"
#include "platform/open_url.hpp"

#include "platform/imgui_gl.hpp"
#include "util/log.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <string>
#include <utility>

namespace plantora::platform {

namespace {

constexpr std::string_view log_target = "plantora::platform::window";

// GLFW reports errors through a callback; during start-up they become the shell's error text.
// Afterwards they are notices of the window system (an empty X clipboard is one), not errors of
// the program: debug records.
std::string last_glfw_error;
bool glfw_errors_to_log = false;

void on_glfw_error(int /*code*/, const char* description) noexcept {
  // Called from GLFW's C code: a record that cannot be made for want of memory is left out.
  try {
    last_glfw_error = description != nullptr ? description : "unknown error";
    if (glfw_errors_to_log) {
      util::log_debug(log_target, last_glfw_error);
    }
  } catch (...) {
  }
}

// The primary display's frame time; 60 frames per second where it reports no refresh rate.
double display_frame_interval() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  const int rate = mode != nullptr ? mode->refreshRate : 0;
  return rate > 0 ? 1.0 / rate : 1.0 / 60.0;
}

std::string with_cause(std::string what) {
  if (!last_glfw_error.empty()) {
    what += " (" + last_glfw_error + ")";
  }
  return what;
}

float logical_scale(GLFWwindow* window) {
#ifdef __APPLE__
  // Window coordinates are logical there already.
  (void)window;
  return 1.0f;
#else
  float x = 1.0f;
  float y = 1.0f;
  glfwGetWindowContentScale(window, &x, &y);
  const float scale = std::max(x, y);
  return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
#endif
}

// Owns GLFW for the length of one run.
struct GlfwSession {
  bool ok = false;
  GlfwSession() {
    last_glfw_error.clear();
    glfw_errors_to_log = false;
    glfwSetErrorCallback(on_glfw_error);
    ok = glfwInit() == GLFW_TRUE;
  }
  ~GlfwSession() {
    if (ok) {
      glfwTerminate();
    }
    glfw_errors_to_log = false;
  }
};

ui::KeyAction key_action(int action) {
  switch (action) {
  case GLFW_PRESS:
    return ui::KeyAction::Press;
  case GLFW_REPEAT:
    return ui::KeyAction::Repeat;
  default:
    return ui::KeyAction::Release;
  }
}

// Only printable keys have a name in the layout; letters may sit on any of them.
char printed_letter(int key, int scancode) {
  const bool printable =
      key == GLFW_KEY_UNKNOWN || (key >= GLFW_KEY_APOSTROPHE && key <= GLFW_KEY_WORLD_2);
  return ui::layout_letter(printable ? glfwGetKeyName(key, scancode) : nullptr, key);
}

struct WindowHandle {
  GLFWwindow* window = nullptr;
  ~WindowHandle() {
    if (window != nullptr) {
      glfwDestroyWindow(window);
    }
  }
};

} // namespace

FramePixels::Rgba FramePixels::at(int x, int y) const {
  const auto pixel =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
  const auto i = pixel * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// The GLFW callbacks and the loop reach the shell's private state through here.
struct WindowShellAccess {
  static WindowShell& of(GLFWwindow* window) {
    return *static_cast<WindowShell*>(glfwGetWindowUserPointer(window));
  }

  static void apply_size_limits(WindowShell& shell, const WindowOptions& options) {
    shell.scale_ = logical_scale(shell.window_);
    const int min_width = static_cast<int>(std::ceil(options.min_width * shell.scale_));
    const int min_height = static_cast<int>(std::ceil(options.min_height * shell.scale_));
    glfwSetWindowSizeLimits(shell.window_, min_width, min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
  }

  // Runs a callback's work for GLFW, whose C frames no exception may cross: a failure is kept
  // for the loop, which reports it once the event pump has returned.
  template <class Work> static void guarded(GLFWwindow* w, Work&& work) noexcept {
    WindowShell& shell = of(w);
    try {
      work(shell);
    } catch (const std::bad_alloc&) {
      shell.callback_failure_ = "out of memory";
    } catch (...) {
      shell.callback_failure_ = "unknown error";
    }
  }

  static void report_callback_failure(WindowShell& shell) {
    if (shell.callback_failure_ == nullptr)
      return;
    util::log_error(log_target, std::string("Input lost: ") + shell.callback_failure_);
    shell.callback_failure_ = nullptr;
  }

  static void install_callbacks(GLFWwindow* window) {
    glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
      guarded(w, [&](WindowShell& shell) {
        ImGui_ImplGlfw_WindowFocusCallback(w, focused);
        shell.schedule_.input();
      });
    });
    glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int entered) {
      guarded(w, [&](WindowShell& shell) {
        ImGui_ImplGlfw_CursorEnterCallback(w, entered);
        // Entering reports a position of its own.
        if (!entered)
          shell.input_.push(ui::PointerEvent{.pos = {}, .left = true});
        shell.schedule_.input();
      });
    });
    // The position goes in order with the buttons: the backend's live reading would put a press
    // where the pointer is when the frame is drawn.
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
      guarded(w, [&](WindowShell& shell) {
        shell.input_.push(ui::PointerEvent{
            {static_cast<float>(x / shell.scale_), static_cast<float>(y / shell.scale_)}});
        shell.schedule_.input();
      });
    });
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
      guarded(w, [&](WindowShell& shell) {
        shell.input_.push(ui::ButtonEvent{button, action == GLFW_PRESS});
        shell.schedule_.input();
      });
    });
    glfwSetScrollCallback(window, [](GLFWwindow* w, double dx, double dy) {
      guarded(w, [&](WindowShell& shell) {
        shell.input_.push(ui::WheelEvent{{static_cast<float>(dx), static_cast<float>(dy)}});
        shell.schedule_.input();
      });
    });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
      guarded(w, [&](WindowShell& shell) {
        shell.input_.push(
            ui::KeyEvent{key, key_action(action), mods, printed_letter(key, scancode)});
        shell.schedule_.input();
      });
    });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int c) {
      guarded(w, [&](WindowShell& shell) {
        shell.input_.push(ui::CharEvent{static_cast<char32_t>(c)});
        shell.schedule_.input();
      });
    });
    // The close control asks the application, which may keep the window open.
    glfwSetWindowCloseCallback(window, [](GLFWwindow* w) {
      guarded(w, [&](WindowShell& shell) {
        glfwSetWindowShouldClose(w, GLFW_FALSE);
        if (!shell.close_requested_)
          shell.close_after_ = shell.input_.pushed();
        shell.close_requested_ = true;
        shell.schedule_.input();
      });
    });
    glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) {
      guarded(w, [](WindowShell& shell) { shell.schedule_.input(); });
    });
    glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) {
      guarded(w, [](WindowShell& shell) { shell.schedule_.input(); });
    });
    glfwSetWindowContentScaleCallback(window, [](GLFWwindow* w, float, float) {
      guarded(w, [](WindowShell& shell) {
        apply_size_limits(shell, *shell.options_);
        shell.schedule_.input();
      });
    });
    glfwSetMonitorCallback(ImGui_ImplGlfw_MonitorCallback);
  }

  // Takes this frame's share of the waiting input; the rest asks for the frame after.
  static std::vector<ui::InputEvent> take_frame_input(WindowShell& shell) {
    shell.events_seen_ = shell.input_.taken();
    auto events = shell.input_.take_frame(ImGui::GetIO().MouseDragThreshold);
    shell.frame_keys_.clear();
    for (const auto& e : events)
      if (const auto* key = std::get_if<ui::KeyEvent>(&e))
        shell.frame_keys_.push_back(*key);
    if (shell.input_.waiting()) {
      shell.schedule_.input();
    }
    return events;
  }

  static void wait_for_events(WindowShell& shell) {
    const auto now = std::chrono::steady_clock::now();
    const auto wait = shell.schedule_.next_wait(now);
    switch (wait.kind) {
    case util::FrameSchedule::Wait::Kind::Poll:
      glfwPollEvents();
      break;
    case util::FrameSchedule::Wait::Kind::Until: {
      const double seconds = std::chrono::duration<double>(wait.until - now).count();
      if (seconds > 0.0) {
        glfwWaitEventsTimeout(seconds);
      } else {
        glfwPollEvents();
      }
      break;
    }
    case util::FrameSchedule::Wait::Kind::Forever:
      glfwWaitEvents();
      break;
    }
  }

  static std::expected<void, ShellError> run(const WindowOptions& options,
                                             const AppConstructor& make_app) {
    GlfwSession glfw;
    // Declared before the window so that no callback of the window outlives it.
    WindowShell shell;
    if (!glfw.ok) {
      return std::unexpected(ShellError{with_cause("the window system could not be started")});
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    // Sizes are logical pixels: scale the window to the monitor where pixels are the unit.
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);

    WindowHandle handle;
    handle.window =
        glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (handle.window == nullptr) {
      return std::unexpected(
          ShellError{with_cause("the window with an OpenGL 3.3 context could not be opened")});
    }
    glfwMakeContextCurrent(handle.window);
    glfwSwapInterval(1);

    shell.window_ = handle.window;
    shell.frame_interval_ = display_frame_interval();
    shell.options_ = &options;
    glfwSetWindowUserPointer(handle.window, &shell);
    apply_size_limits(shell, options);

    ImGuiGl gui;
    if (auto ok = gui.init(handle.window); !ok) {
      return std::unexpected(ShellError{with_cause(ok.error())});
    }
    install_callbacks(handle.window);
    glfw_errors_to_log = true;

    {
      FrameUpdate update = make_app();
      while (!glfwWindowShouldClose(handle.window)) {
        wait_for_events(shell);
        report_callback_failure(shell);
        if (glfwWindowShouldClose(handle.window)) {
          break;
        }
        if (shell.waker_->wake.exchange(false)) {
          shell.schedule_.request_now();
        }
        const auto now = std::chrono::steady_clock::now();
        if (!shell.schedule_.frame_due(now)) {
          continue;
        }
        shell.schedule_.begin_frame(now);
        shell.frame_started_ = now;
        const auto events = take_frame_input(shell);
        // After the backend's own input pass, which reads the pointer's live state.
        gui.begin_frame(shell.scale_, [&](ImGuiIO& io) {
          shell.feed_.apply(events, io);
          shell.feed_.write_pointer(io);
        });
        if (update) {
          update(shell);
        }
        // A frame that did not take a due close request leaves it to the shell; one that waits
        // for earlier events is due in a frame soon after.
        if (shell.close_due()) {
          glfwSetWindowShouldClose(handle.window, GLFW_TRUE);
        } else if (shell.close_requested_) {
          shell.schedule_.request_now();
        }
        gui.render();
        ++shell.frames_drawn_;
        if (options.after_frame) {
          options.after_frame(shell);
        }
        glfwSwapBuffers(handle.window);
        if (options.max_frames && shell.frames_drawn_ >= *options.max_frames) {
          break;
        }
      }
      // The application goes first: it may hold GL textures.
    }
    {
      std::lock_guard lock(shell.waker_->mutex);
      shell.waker_->alive = false;
    }
    glfwSetMonitorCallback(nullptr);
    return {};
  }
};

void WindowShell::request_repaint() {
  schedule_.request_now();
}

void WindowShell::request_paced_repaint() {
  schedule_.request_at(frame_started_ + std::chrono::duration_cast<util::Duration>(
                                            std::chrono::duration<double>(frame_interval_)));
}

std::function<void()> WindowShell::frame_waker() {
  return [waker = waker_] {
    std::lock_guard lock(waker->mutex);
    if (!waker->alive)
      return;
    waker->wake.store(true);
    glfwPostEmptyEvent();
  };
}

void WindowShell::request_repaint_after(double seconds) {
  if (!(seconds > 0.0)) {
    schedule_.request_now();
    return;
  }
  // A day is as good as never and keeps the instant far from overflow.
  const double capped = std::min(seconds, 86400.0);
  schedule_.request_at(
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<util::Duration>(std::chrono::duration<double>(capped)));
}

void WindowShell::close() {
  glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

bool WindowShell::take_close_request() {
  if (!close_due())
    return false;
  close_requested_ = false;
  return true;
}

void WindowShell::set_clipboard_text(std::string_view text) {
  glfwSetClipboardString(window_, std::string(text).c_str());
}

std::optional<std::string> WindowShell::clipboard_text() {
  const char* text = glfwGetClipboardString(window_);
  if (text == nullptr) {
    return std::nullopt;
  }
  return std::string(text);
}

void WindowShell::open_url(std::string_view url) {
  open_with_default_handler(url);
}

FramePixels WindowShell::read_framebuffer() const {
  FramePixels pixels;
  glfwGetFramebufferSize(window_, &pixels.width, &pixels.height);
  const auto w = static_cast<std::size_t>(std::max(pixels.width, 0));
  const auto h = static_cast<std::size_t>(std::max(pixels.height, 0));
  std::vector<std::uint8_t> bottom_up(w * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, pixels.width, pixels.height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  pixels.rgba.resize(bottom_up.size());
  const std::size_t row = w * 4;
  for (std::size_t y = 0; y < h; ++y) {
    std::copy_n(bottom_up.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row), row,
                pixels.rgba.begin() + static_cast<std::ptrdiff_t>(y * row));
  }
  return pixels;
}

std::expected<void, ShellError> run_window(const WindowOptions& options,
                                           const AppConstructor& make_app) {
  return WindowShellAccess::run(options, make_app);
}

} // namespace plantora::platform
