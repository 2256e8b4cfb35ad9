#pragma once
// The one native window: GLFW with an OpenGL 3.3 context, Dear ImGui on top, and a frame loop
// that draws only on input or when a repaint was asked for.

#include "ui/input/imgui_input_feed.hpp"
#include "ui/input/input_event_queue.hpp"
#include "ui/ports/shell.hpp"
#include "util/frame_schedule.hpp"

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct GLFWwindow;

namespace plantora::platform {

class WindowShell;

// Framebuffer contents as 8-bit RGBA, rows from the top.
struct FramePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
  };
  Rgba at(int x, int y) const;
};

struct WindowOptions {
  std::string title = "Plantora";
  // Inner size and its lower limit, in logical pixels.
  int width = 1400;
  int height = 900;
  int min_width = 800;
  int min_height = 600;

  // For tests: end the loop after this many frames.
  std::optional<long> max_frames;
  // For tests: called after each frame is rendered into the back buffer, before it is shown.
  std::function<void(WindowShell&)> after_frame;
};

// One frame of the application, between ImGui::NewFrame and ImGui::Render.
using FrameUpdate = std::function<void(ui::Shell&)>;
// Builds the application once the window and its GL context exist (fonts added to the ImGui
// atlas here are uploaded with the first frame); what it returns runs once per frame and is
// destroyed before the GL context goes.
using AppConstructor = std::function<FrameUpdate()>;

struct ShellError {
  std::string description;
};

// Opens the window, runs frames until it closes, and tears everything down again. Fails without
// calling `make_app` when the window system, the window or its GL context cannot be had.
std::expected<void, ShellError> run_window(const WindowOptions& options,
                                           const AppConstructor& make_app);

class WindowShell final : public ui::Shell {
public:
  void request_repaint() override;
  void request_paced_repaint() override;
  std::function<void()> frame_waker() override;
  void request_repaint_after(double seconds) override;
  void close() override;
  bool take_close_request() override;
  void set_clipboard_text(std::string_view text) override;
  std::optional<std::string> clipboard_text() override;
  std::span<const ui::KeyEvent> key_events() const override { return frame_keys_; }
  void open_url(std::string_view url) override;

  GLFWwindow* native_window() const { return window_; }
  long frames_drawn() const { return frames_drawn_; }
  // Logical pixels to window coordinates (1 unless the monitor is scaled).
  float content_scale() const { return scale_; }
  // The back buffer of the frame just rendered (valid inside `after_frame`).
  FramePixels read_framebuffer() const;

private:
  friend struct WindowShellAccess;
  WindowShell() = default;

  GLFWwindow* window_ = nullptr;
  const WindowOptions* options_ = nullptr;
  long frames_drawn_ = 0;
  float scale_ = 1.0f;
  util::FrameSchedule schedule_;
  // When the current frame began, and the display's frame time (1/60 s where it gives none).
  util::Instant frame_started_{};
  double frame_interval_ = 1.0 / 60.0;
  // Shared with the wakers handed to other threads; `alive` goes false before the window does.
  struct Waker {
    std::mutex mutex;
    bool alive = true;
    std::atomic<bool> wake{false};
  };
  std::shared_ptr<Waker> waker_ = std::make_shared<Waker>();
  // Keys, buttons, pointer moves, the wheel and typed text wait here for the frames that hand
  // them to ImGui and the app.
  ui::InputEventQueue input_;
  ui::ImGuiInputFeed feed_;
  std::vector<ui::KeyEvent> frame_keys_;
  // The close control was pressed and no frame has taken the request yet. It is answered once
  // the events that came before it (the queue's first `close_after_`) have reached the
  // application: a release still queued may finish a rectangle, a change to ask about.
  bool close_requested_ = false;
  std::uint64_t close_after_ = 0;
  // The events the frames before this one were handed.
  std::uint64_t events_seen_ = 0;
  bool close_due() const { return close_requested_ && events_seen_ >= close_after_; }
  // Why a GLFW callback failed since the loop last looked; a text of its own, so keeping it
  // needs no memory.
  const char* callback_failure_ = nullptr;
};

} // namespace plantora::platform
