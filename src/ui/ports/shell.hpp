#pragma once
// What a frame asks of the window shell. The real one is the GLFW window; tests record calls.

#include "ui/input/input_events.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plantora::ui {

class Shell {
public:
  virtual ~Shell() = default;
  // Draw another frame at once, without waiting for input.
  virtual void request_repaint() = 0;
  // Draw another frame at the display's pace (its refresh rate, else 60 per second): for views
  // that redraw continuously without spinning a core.
  virtual void request_paced_repaint() { request_repaint(); }
  // A function that any thread may call to have a frame drawn at once; it stays safe to call
  // after the window has gone (it then does nothing). Empty when the shell has none.
  virtual std::function<void()> frame_waker() { return {}; }
  // Draw a frame after this many seconds at the latest.
  virtual void request_repaint_after(double seconds) = 0;
  // Close the window; the event loop ends after this frame.
  virtual void close() = 0;
  // True once for each time the user asked to close the window (its close control), in the
  // first frame after the input that came before the request has reached the application, so
  // that the answer sees what that input changed. The window stays open: taking the request
  // makes the frame the one to answer it, with `close` or not at all. A request no frame takes
  // closes the window.
  virtual bool take_close_request() { return false; }
  virtual void set_clipboard_text(std::string_view text) = 0;
  // The system clipboard's text, none when it holds no text. Ask only when the text is needed:
  // on X11 the clipboard belongs to another program and reading it is a round trip.
  virtual std::optional<std::string> clipboard_text() { return std::nullopt; }
  // The key events of this frame in the order they happened, each key at most once (see
  // ui/input/input_event_queue.hpp); the toolkit's key states follow the same events.
  virtual std::span<const ui::KeyEvent> key_events() const { return {}; }
  // Hand an address ("mailto:...") to the system's default handler. Failures are not reported;
  // a shell without such a handler ignores the request.
  virtual void open_url(std::string_view /*url*/) {}
};

} // namespace plantora::ui
