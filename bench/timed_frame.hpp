#pragma once
// One application frame with the test clock moved on by 16 ms; only `update` is timed, the
// toolkit's NewFrame and Render are left out. Returns seconds. And the application that the
// frame benchmarks drive: headless, on the test clock, with the bench floor.

#include "../tests/support/imgui_headless.hpp"
#include "../tests/support/null_shell.hpp"
#include "app/plantora_app.hpp"
#include "bench_floor.hpp"
#include "ui/ports/shell.hpp"
#include "util/clock.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace plantora::bench {

inline double timed_frame(app::PlantoraApp& app, ui::Shell& shell, util::TestClock& clock) {
  clock.advance(std::chrono::milliseconds(16));
  ImGui::NewFrame();
  const auto t0 = std::chrono::steady_clock::now();
  app.update(shell);
  const auto t1 = std::chrono::steady_clock::now();
  ImGui::Render();
  return std::chrono::duration<double>(t1 - t0).count();
}

// The frames of one run, for their median: on a busy machine a few slow frames move the mean.
class FrameTimes {
public:
  double add(double seconds) {
    seconds_.push_back(seconds);
    return seconds;
  }
  double median_ms() const {
    if (seconds_.empty())
      return 0.0;
    std::vector<double> v = seconds_;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid * 1e3;
  }

private:
  std::vector<double> seconds_;
};

struct BenchApp {
  testing::HeadlessImGui imgui;
  util::TestClock clock;
  bench_floor::CpuLayerCache layers;
  app::PlantoraApp app{app::AppEnvironment{
      .clock = &clock, .recent_files_path = std::nullopt, .canvas_layers = &layers}};
  testing::NullShell shell;

  explicit BenchApp(int elements = 10'000) {
    bench_floor::fill(app.project.current_floor_mut(), elements);
  }

  double frame() { return timed_frame(app, shell, clock); }
};

} // namespace plantora::bench
