#include "util/frame_schedule.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace plantora::util {
namespace {

using namespace std::chrono_literals;
using Kind = FrameSchedule::Wait::Kind;

class FrameScheduleTest : public ::testing::Test {
protected:
  // Draws every frame that is due without waiting; returns how many.
  int drain() {
    int frames = 0;
    while (schedule.frame_due(t) && frames < 100) {
      schedule.begin_frame(t);
      ++frames;
    }
    return frames;
  }
  FrameSchedule schedule;
  Instant t{std::chrono::hours(5)};
};

TEST_F(FrameScheduleTest, IdleWindowWaitsForeverAfterTheFirstFrames) {
  EXPECT_EQ(schedule.next_wait(t).kind, Kind::Poll);
  EXPECT_EQ(drain(), FrameSchedule::frames_after_input);
  EXPECT_EQ(schedule.next_wait(t).kind, Kind::Forever);
  t += 1h;
  EXPECT_FALSE(schedule.frame_due(t));
}

TEST_F(FrameScheduleTest, InputDrawsAFewFramesAndAnImmediateRequestOneMore) {
  drain();
  schedule.input();
  EXPECT_EQ(drain(), FrameSchedule::frames_after_input);
  schedule.request_now();
  EXPECT_EQ(schedule.next_wait(t).kind, Kind::Poll);
  EXPECT_EQ(drain(), 1);
  // A request made during a frame (after begin_frame) is for the next one.
  schedule.begin_frame(t);
  schedule.request_now();
  EXPECT_TRUE(schedule.frame_due(t));
}

TEST_F(FrameScheduleTest, DelayedRequestWaitsUntilTheEarliestInstant) {
  drain();
  schedule.request_at(t + 1s);
  schedule.request_at(t + 100ms);
  schedule.request_at(t + 2s);
  EXPECT_EQ(schedule.next_wait(t), (FrameSchedule::Wait{Kind::Until, t + 100ms}));
  EXPECT_FALSE(schedule.frame_due(t + 99ms));

  // A frame drawn for input before the instant keeps it.
  schedule.input();
  t += 50ms;
  drain();
  EXPECT_EQ(schedule.next_wait(t), (FrameSchedule::Wait{Kind::Until, t + 50ms}));

  t += 50ms;
  EXPECT_EQ(schedule.next_wait(t).kind, Kind::Poll);
  EXPECT_EQ(drain(), 1);
  EXPECT_EQ(schedule.next_wait(t).kind, Kind::Forever);
}

} // namespace
} // namespace plantora::util
