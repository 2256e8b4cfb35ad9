// One canvas frame (state, painting into a real ImDrawList, ImGui without a GPU) for a floor of
// 10,000 elements: idle, while dragging a selection of 100 elements, and the frame that ends the
// drag with both snaps. Each frame runs painting everything directly and with the retained layers
// the window uses (their CPU side: a layer repainted into its private draw list when it changed,
// otherwise one textured rectangle; only the GPU rendering of a layer is left out).

#include "../tests/support/imgui_headless.hpp"
#include "bench_floor.hpp"
#include "document/project.hpp"
#include "ui/canvas/canvas_panel.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace plantora;

struct Scene {
  testing::HeadlessImGui gui{{1400.0f, 900.0f}};
  document::Project project = document::Project::make_default();
  ui::CanvasState state;
  ui::CanvasSettings settings;
  drawing::History history;

  bench_floor::CpuLayerCache layers;

  explicit Scene(bool retained) {
    if (retained) {
      state.layers = &layers;
    }
    gui.io().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    document::Floor& floor = project.current_floor_mut();
    for (int i = 0; i < 10'000; ++i) {
      floor.add_element(bench_floor::make_element(i));
    }
  }
  void frame() {
    gui.frame([&] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize(gui.io().DisplaySize);
      ImGui::Begin("canvas", nullptr, ImGuiWindowFlags_NoDecoration);
      ui::show_canvas_panel(project, state, settings, history);
      ImGui::End();
    });
  }
  std::size_t vertices() const {
    std::size_t n = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      n += static_cast<std::size_t>(data->CmdLists[l]->VtxBuffer.Size);
    }
    return n;
  }
};

void BM_CanvasFrameIdle(benchmark::State& st) {
  Scene s(st.range(0) != 0);
  s.gui.mouse_to({700, 450});
  s.frame();
  for (auto _ : st) {
    s.frame();
  }
  st.counters["vertices"] = static_cast<double>(s.vertices());
  st.counters["repaints"] = static_cast<double>(s.layers.repaints());
}
BENCHMARK(BM_CanvasFrameIdle)->ArgName("retained")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Selects the first 100 rooms (a contiguous block in the top rows) and presses on one of them.
ImVec2 press_on_selection(Scene& s) {
  const auto& elements = s.project.current_floor().elements;
  for (int i = 0; i < 400 && s.state.selected_ids.size() < 100; i += 4) {
    s.state.selected_ids.insert(elements[static_cast<std::size_t>(i)].id);
  }
  // No primary yet, so the press lands on the room itself rather than on its handles.
  s.state.selected_id.reset();
  s.frame();
  const ImVec2 press{s.state.origin.x + 3.0f * s.state.scale,
                     s.state.origin.y + 2.0f * s.state.scale};
  s.gui.mouse_to(press);
  s.frame();
  s.gui.mouse_button(0, true);
  s.frame();
  return press;
}

void BM_CanvasFrameDragging100(benchmark::State& st) {
  Scene s(st.range(0) != 0);
  s.settings.snap_to_grid = false;
  const ImVec2 press = press_on_selection(s);
  float dx = 10.0f;
  for (auto _ : st) {
    dx = -dx;
    s.gui.mouse_to({press.x + 20.0f + dx, press.y + 20.0f});
    s.frame();
  }
  if (s.state.drag_mode != ui::DragMode::Moving) {
    st.SkipWithError("the drag did not move the selection");
  }
  st.counters["selected"] = static_cast<double>(s.state.selected_ids.size());
  st.counters["vertices"] = static_cast<double>(s.vertices());
}
BENCHMARK(BM_CanvasFrameDragging100)
    ->ArgName("retained")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The release frame of a move of 100 elements: grid snap, element snap against the other 9,900
// elements, the history entry, and the repaint of the whole floor.
void BM_CanvasFrameDragEnd100(benchmark::State& st) {
  Scene s(true);
  for (auto _ : st) {
    st.PauseTiming();
    s.state.selected_ids.clear();
    s.gui.mouse_button(0, false);
    s.gui.mouse_to({1300, 20}); // away from the minimap
    s.frame();
    s.frame();
    const ImVec2 press = press_on_selection(s);
    s.gui.mouse_to({press.x + 30.0f, press.y + 30.0f});
    s.frame();
    s.gui.mouse_button(0, false);
    st.ResumeTiming();
    s.frame();
  }
  if (s.state.drag_mode != ui::DragMode::Idle || s.history.undo_stack().empty()) {
    st.SkipWithError("the drag did not end with an entry");
  }
}
BENCHMARK(BM_CanvasFrameDragEnd100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
