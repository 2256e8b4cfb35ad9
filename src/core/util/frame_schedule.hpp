#pragma once
// When the window draws its next frame: on input, and when a repaint was asked for, now or at a
// later instant. With nothing pending the loop sleeps until an event arrives.

#include "util/clock.hpp"

#include <optional>

namespace plantora::util {

class FrameSchedule {
public:
  // Widgets often settle one or two frames after the input that changed them (a click opens a
  // window that sizes itself the frame after), so input draws a few frames.
  static constexpr int frames_after_input = 3;

  struct Wait {
    enum class Kind { Poll, Until, Forever };
    Kind kind = Kind::Forever;
    Instant until{}; // for Until
    bool operator==(const Wait&) const = default;
  };

  // Any window event: input, resize, exposure. The first frames count as input too.
  void input() { pending_frames_ = frames_after_input; }
  void request_now() { now_requested_ = true; }
  // Keeps the earliest instant asked for until a frame is drawn at or after it.
  void request_at(Instant when);

  // How the loop waits for events before the next frame.
  Wait next_wait(Instant now) const;
  bool frame_due(Instant now) const;
  // Call as a frame starts, before the application runs and may ask for more.
  void begin_frame(Instant now);

private:
  int pending_frames_ = frames_after_input;
  bool now_requested_ = false;
  std::optional<Instant> deadline_;
};

} // namespace plantora::util
