#include "preview/preview_state.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace plantora::preview {
namespace {

// Holds every request until the test opens the gate, or until the stop flag is raised; counts
// the requests when given a counter.
class GateClient final : public HttpClient {
public:
  GateClient(std::shared_ptr<std::atomic<bool>> gate, std::shared_ptr<const std::atomic<bool>> stop,
             std::shared_ptr<std::atomic<int>> asked = nullptr)
      : gate_(std::move(gate)), stop_(std::move(stop)), asked_(std::move(asked)) {}
  std::expected<HttpResponse, HttpError> get(const HttpRequest&) override {
    if (asked_)
      ++*asked_;
    while (!gate_->load() && !stop_->load())
      std::this_thread::yield();
    if (stop_->load())
      return std::unexpected(HttpError{HttpFailure::Other, "stopped"});
    return HttpResponse{200, "21", "", std::nullopt};
  }

private:
  std::shared_ptr<std::atomic<bool>> gate_;
  std::shared_ptr<const std::atomic<bool>> stop_;
  std::shared_ptr<std::atomic<int>> asked_;
};

document::FloorPlanConfig one_sensor() {
  document::FloorPlanConfig config;
  document::SensorConfig s;
  s.url = "http://s/";
  config.floors.push_back({"f", "F", "", {{"room_1", {"Hall", 0, 0, {{"temperature", s}}}}}});
  return config;
}

void wait_idle(const std::atomic<bool>& busy) {
  for (int i = 0; i < 2'000'000 && busy.load(); ++i)
    std::this_thread::yield();
}
void wait_idle(const PreviewState& state) {
  wait_idle(*state.is_fetching);
}

TEST(PreviewState, StartState) {
  const util::Instant now{std::chrono::hours(5)};
  const PreviewState state(now);
  EXPECT_EQ(state.last_fetch, now - std::chrono::seconds(1000));
  EXPECT_EQ(state.poll_secs, 30u);
  EXPECT_TRUE(state.auto_refresh);
  EXPECT_FALSE(state.window_open);
  EXPECT_EQ(PreviewState(util::Instant::min()).last_fetch, util::Instant::min());
}

TEST(PreviewState, RunOnWorkerPublishesAndClearsBusy) {
  PreviewState state(util::Instant{});
  state.fetch_errors->lines = {"old line"};
  auto gate = std::make_shared<std::atomic<bool>>(false);
  const HttpClientFactory clients = [gate](std::shared_ptr<const std::atomic<bool>> stop) {
    return std::make_unique<GateClient>(gate, std::move(stop));
  };
  document::FloorPlanConfig config = one_sensor();
  const util::Instant now{std::chrono::seconds(77)};
  state.trigger_fetch(config, clients, now);
  EXPECT_TRUE(state.is_fetching->load());
  EXPECT_EQ(state.last_fetch, now);
  {
    std::lock_guard lock(state.fetch_errors->mutex);
    EXPECT_TRUE(state.fetch_errors->lines.empty()); // emptied before any request
  }
  config.floors.clear(); // the run works on its own copy
  gate->store(true);
  wait_idle(state);
  ASSERT_FALSE(state.is_fetching->load());
  std::lock_guard lock(state.sensor_values->mutex);
  EXPECT_EQ(state.sensor_values->floors["f"]["room_1"]["temperature"],
            SensorValue::reading(21, ""));
}

TEST(PreviewState, ExitStopsARunningWorker) {
  PreviewState state(util::Instant{});
  auto gate = std::make_shared<std::atomic<bool>>(false); // never opened
  state.trigger_fetch(
      one_sensor(),
      [gate](std::shared_ptr<const std::atomic<bool>> stop) {
        return std::make_unique<GateClient>(gate, std::move(stop));
      },
      util::Instant{});
  EXPECT_TRUE(state.workers->stop_and_wait(std::chrono::seconds(5)));
  EXPECT_FALSE(state.is_fetching->load());
}

// Floor "f" asks the gated server; floor "g" has a sensor without address, which fails at once
// with an error line, after "f".
document::FloorPlanConfig two_floors() {
  document::FloorPlanConfig config = one_sensor();
  config.floors.push_back({"g", "G", "", {{"room_1", {"Loft", 0, 0, {{"temperature", {}}}}}}});
  return config;
}

// What a run still under way finds after its project was replaced, or its floor deleted, is not
// stored: a new floor may take the id, and the new project's rooms the keys.
TEST(PreviewState, ARunStoresNothingForAForgottenProjectOrADeletedFloor) {
  for (const bool forget : {true, false}) {
    SCOPED_TRACE(forget ? "project forgotten" : "floor f deleted");
    PreviewState state(util::Instant{});
    auto gate = std::make_shared<std::atomic<bool>>(false);
    const HttpClientFactory clients = [gate](std::shared_ptr<const std::atomic<bool>> stop) {
      return std::make_unique<GateClient>(gate, std::move(stop));
    };
    {
      std::lock_guard lock(state.sensor_values->mutex);
      state.sensor_values->floors["f"]["room_1"]["temperature"] = SensorValue::reading(33.3, "C");
      state.sensor_values->floors["g"]["room_9"]["temperature"] = SensorValue::reading(1, "C");
    }
    state.trigger_fetch(two_floors(), clients, util::Instant{});
    const util::Instant now{std::chrono::hours(2)};
    if (forget)
      state.forget_readings(now);
    else
      state.drop_floor("f");
    gate->store(true);
    wait_idle(state);
    ASSERT_FALSE(state.is_fetching->load());
    {
      std::lock_guard lock(state.sensor_values->mutex);
      auto& floors = state.sensor_values->floors;
      EXPECT_FALSE(floors.contains("f"));
      EXPECT_EQ(floors.contains("g"), !forget);
      if (!forget) {
        EXPECT_EQ(floors["g"].size(), 2u); // room_9 kept, room_1 fetched
      }
    }
    {
      std::lock_guard lock(state.fetch_errors->mutex);
      EXPECT_EQ(state.fetch_errors->lines.size(), forget ? 0u : 2u);
    }
    if (forget) {
      EXPECT_EQ(state.last_fetch, now - std::chrono::seconds(1000)); // the next fetch is due
    }

    // The next run stores for every floor of its own configuration again.
    state.trigger_fetch(two_floors(), clients, util::Instant{});
    wait_idle(state);
    std::lock_guard lock(state.sensor_values->mutex);
    EXPECT_EQ(state.sensor_values->floors["f"]["room_1"]["temperature"],
              SensorValue::reading(21, ""));
  }
}

// Another project opened while a run waits for an answer: the run is told to stop, gives up
// that request, asks for no further sensor, and the next run may start at once.
TEST(PreviewState, AForgottenRunStopsAndTheNextNeedNotWait) {
  PreviewState state(util::Instant{});
  auto gate = std::make_shared<std::atomic<bool>>(false); // never opened
  auto asked = std::make_shared<std::atomic<int>>(0);
  const HttpClientFactory clients = [gate, asked](std::shared_ptr<const std::atomic<bool>> stop) {
    return std::make_unique<GateClient>(gate, std::move(stop), asked);
  };
  document::FloorPlanConfig config = one_sensor();
  config.floors[0].rooms["room_1"].sensors["humidity"].url = "http://s/h";
  state.trigger_fetch(config, clients, util::Instant{});
  for (int i = 0; i < 2'000'000 && asked->load() == 0; ++i)
    std::this_thread::yield();
  ASSERT_EQ(asked->load(), 1);
  const std::shared_ptr<std::atomic<bool>> forgotten = state.is_fetching;
  state.forget_readings(util::Instant{});
  EXPECT_FALSE(state.is_fetching->load());
  wait_idle(*forgotten);
  EXPECT_FALSE(forgotten->load()) << "the run did not stop";
  EXPECT_EQ(asked->load(), 1);

  state.trigger_fetch(config, clients, util::Instant{});
  EXPECT_TRUE(state.is_fetching->load());
  EXPECT_TRUE(state.workers->stop_and_wait(std::chrono::seconds(5)));
}

TEST(PreviewState, OpeningTakesTheIntervalAtLeastFive) {
  PreviewState state(util::Instant{});
  document::FloorPlanConfig config;
  config.poll_interval = 2;
  state.open_window(config);
  EXPECT_TRUE(state.window_open);
  EXPECT_EQ(state.poll_secs, 5u);
  config.poll_interval = 4000;
  state.open_window(config);
  EXPECT_EQ(state.poll_secs, 4000u);
}

} // namespace
} // namespace plantora::preview
