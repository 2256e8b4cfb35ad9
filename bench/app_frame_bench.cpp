// One whole frame of the application (menus, bars, panels; no GPU) on a floor of 10,000
// elements, idle and with the properties panel editing a selected element.

#include "../tests/support/imgui_headless.hpp"
#include "app/plantora_app.hpp"
#include "util/clock.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace plantora;

class NullShell final : public app::Shell {
public:
  void request_repaint() override {}
  void request_repaint_after(double) override {}
  void close() override {}
  void set_clipboard_text(std::string_view) override {}
};

void fill(document::Floor& floor) {
  for (int i = 0; i < 10000; ++i) {
    drawing::Element e;
    e.id = "room_" + std::to_string(i + 1);
    e.name = "Room " + std::to_string(i + 1);
    e.shape =
        drawing::Rect{static_cast<float>(i % 100) * 10, static_cast<float>(i / 100) * 10, 8, 8};
    floor.elements.push_back(std::move(e));
  }
}

void run(benchmark::State& state, bool selected) {
  testing::HeadlessImGui imgui;
  util::SteadyClock clock;
  app::PlantoraApp app(app::AppEnvironment{.clock = &clock, .recent_files_path = std::nullopt});
  fill(app.project.current_floor_mut());
  if (selected) {
    app.canvas.selected_id = "room_9999";
    app.canvas.selected_ids = {"room_9999"};
  }
  NullShell shell;
  for (int i = 0; i < 3; ++i)
    imgui.frame([&] { app.update(shell); });
  for (auto _ : state)
    imgui.frame([&] { app.update(shell); });
}

void BM_AppFrameIdle(benchmark::State& state) {
  run(state, false);
}
void BM_AppFrameWithSelection(benchmark::State& state) {
  run(state, true);
}

BENCHMARK(BM_AppFrameIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppFrameWithSelection)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
