/*
 * Decides whether the loop draws now or waits. Input counts down a few frames, request_now asks
 * for one frame, and request_at keeps a single deadline. begin_frame clears whichever of these the
 * frame satisfies.
 */
#include "util/frame_schedule.hpp"

namespace plantora::util {

void FrameSchedule::request_at(Instant when) {
  if (!deadline_ || when < *deadline_) {
    deadline_ = when;
  }
}

FrameSchedule::Wait FrameSchedule::next_wait(Instant now) const {
  if (frame_due(now)) {
    return {Wait::Kind::Poll, {}};
  }
  if (deadline_) {
    return {Wait::Kind::Until, *deadline_};
  }
  return {Wait::Kind::Forever, {}};
}

bool FrameSchedule::frame_due(Instant now) const {
  return pending_frames_ > 0 || now_requested_ || (deadline_ && *deadline_ <= now);
}

void FrameSchedule::begin_frame(Instant now) {
  if (pending_frames_ > 0) {
    --pending_frames_;
  }
  now_requested_ = false;
  // Only a deadline that has arrived is cleared; one still ahead keeps next_wait returning Until
  // for it.
  if (deadline_ && *deadline_ <= now) {
    deadline_.reset();
  }
}

} // namespace plantora::util
