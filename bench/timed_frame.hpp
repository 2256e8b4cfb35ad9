#pragma once
// One application frame with the test clock moved on by 16 ms; only `update` is timed, the
// toolkit's NewFrame and Render are left out. Returns seconds.

#include "app/plantora_app.hpp"
#include "app/shell.hpp"
#include "util/clock.hpp"

#include <imgui.h>

#include <chrono>

namespace plantora::bench {

inline double timed_frame(app::PlantoraApp& app, app::Shell& shell, util::TestClock& clock) {
  clock.advance(std::chrono::milliseconds(16));
  ImGui::NewFrame();
  const auto t0 = std::chrono::steady_clock::now();
  app.update(shell);
  const auto t1 = std::chrono::steady_clock::now();
  ImGui::Render();
  return std::chrono::duration<double>(t1 - t0).count();
}

} // namespace plantora::bench
