// Per-frame cost of the configuration panel with auto-sync on, for a floor of 10,000 elements:
// an idle frame (the canvas hash only) and a drag frame (hash and a fresh configuration text).
// "logic" runs the synchronisation alone; "panel" draws the whole panel in a headless frame.
#include "bench_floor.hpp"
#include "document/change_detector.hpp"
#include "ui/json_editor/json_editor_font.hpp"
#include "ui/json_editor/json_editor_state.hpp"
#include "ui/json_editor/json_text_edit.hpp"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using plantora::document::Project;
using plantora::ui::json_editor::JsonEditorState;

constexpr int ELEMENTS = 10'000;

Project big_project() {
  Project p = Project::make_default();
  for (int i = 0; i < ELEMENTS; ++i) {
    plantora::drawing::Element e;
    e.id = "room_" + std::to_string(i);
    e.name = "Room " + std::to_string(i);
    e.shape = plantora::drawing::Rect{static_cast<float>(i % 100) * 120.0f,
                                      static_cast<float>(i / 100) * 120.0f, 100.0f, 100.0f};
    p.floors_mut()[0].add_element(std::move(e));
  }
  return p;
}

struct Headless {
  Headless() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1400, 900);
    io.DeltaTime = 1.0f / 60.0f;
    plantora::ui::add_json_editor_font(io);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~Headless() { ImGui::DestroyContext(); }
};

void run_frames(benchmark::State& bench, bool drag, bool with_panel) {
  Project project = big_project();
  plantora::util::TestClock clock;
  JsonEditorState state;
  std::optional<std::string> selected;
  std::optional<Headless> gui;
  if (with_panel)
    gui.emplace();
  const auto frame = [&] {
    if (!with_panel) {
      state.run_auto_sync(project, clock.now());
      return;
    }
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(1050, 20));
    ImGui::SetNextWindowSize(ImVec2(350, 860));
    ImGui::Begin("Configuration");
    state.show(project, selected, clock);
    ImGui::End();
    ImGui::Render();
  };
  frame();
  frame();
  float dx = 1.0f;
  for (auto _ : bench) {
    if (drag) {
      project.floors_mut()[0].elements[ELEMENTS / 2].shape.translate(dx, 0.0f);
      dx = -dx;
    }
    frame();
    benchmark::DoNotOptimize(state.json_text.data());
  }
  bench.counters["text_MB"] = static_cast<double>(state.json_text.size()) / 1e6;
}

// Reference: the configuration text alone, which a drag frame must produce.
void BM_ConfigJson(benchmark::State& s) {
  Project project = big_project();
  for (auto _ : s) {
    std::string text = project.get_config_json();
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_LogicIdle(benchmark::State& s) {
  run_frames(s, false, false);
}
void BM_LogicDrag(benchmark::State& s) {
  run_frames(s, true, false);
}
void BM_PanelIdle(benchmark::State& s) {
  run_frames(s, false, true);
}
void BM_PanelDrag(benchmark::State& s) {
  run_frames(s, true, true);
}

// The text box alone, unfocused, in a headless frame: the text stays (idle) or one room's centre
// changes between frames (drag), as auto-sync rewrites it. Only the frame is timed.
void run_text_box(benchmark::State& bench, bool drag) {
  Project project = big_project();
  const std::string before = project.get_config_json();
  project.floors_mut()[0].elements[ELEMENTS / 2].shape.translate(1.0f, 0.0f);
  const std::string after = project.get_config_json();
  Headless gui;
  plantora::ui::json_editor::HighlightCache cache;
  std::string text = before;
  const auto frame = [&] {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(1050, 20));
    ImGui::SetNextWindowSize(ImVec2(350, 860));
    ImGui::Begin("Configuration");
    ImGui::BeginChild("##scroll", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    plantora::ui::json_editor::show_json_text_edit("##text", text, ImVec2(330, 800), cache);
    ImGui::EndChild();
    ImGui::End();
    ImGui::Render();
  };
  frame();
  bool flip = false;
  for (auto _ : bench) {
    if (drag) {
      flip = !flip;
      text = flip ? after : before;
    }
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    bench.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
void BM_TextBoxIdle(benchmark::State& s) {
  run_text_box(s, false);
}
void BM_TextBoxDrag(benchmark::State& s) {
  run_text_box(s, true);
}

// The drag of the frame benchmark on its floor of 100,000 elements: every frame moves 100
// elements whose rooms lie scattered over the text. Each step of the text's way is timed on its
// own (ms per frame): the canvas hash, the rooms following the floor, the pieces and their
// patch, the panel's text patched, and the colouring's copy brought up.
void BM_DragSteps100k(benchmark::State& bench) {
  Project project = Project::make_default();
  bench_floor::fill(project.floors_mut()[0], 100'000);
  JsonEditorState state;
  plantora::util::TestClock clock;
  state.run_auto_sync(project, clock.now());
  state.highlight_cache.refresh(state.json_text, nullptr, state.text_revision);
  std::vector<std::size_t> moved;
  for (std::size_t i = 0; i < 400; i += 4)
    moved.push_back(i);
  double steps[5] = {};
  float dx = 1.0f;
  for (auto _ : bench) {
    for (const std::size_t i : moved)
      project.floors_mut()[0].elements[i].shape.translate(dx, 0.0f);
    dx = -dx;
    using clk = std::chrono::steady_clock;
    const auto t0 = clk::now();
    benchmark::DoNotOptimize(plantora::document::canvas_fingerprint(project.floors()));
    const auto t1 = clk::now();
    const plantora::document::RoomSyncReport& report = state.room_sync.sync(project);
    const auto t2 = clk::now();
    const plantora::document::TextPatch& patch = state.text_cache.update(project.config(), &report);
    const auto t3 = clk::now();
    plantora::document::apply_text_edits(state.json_text, patch.edits);
    state.text_revision = patch.to;
    const auto t4 = clk::now();
    state.highlight_cache.refresh(state.json_text, &patch, state.text_revision);
    const auto t5 = clk::now();
    const clk::time_point at[] = {t0, t1, t2, t3, t4, t5};
    for (int k = 0; k < 5; ++k)
      steps[k] += std::chrono::duration<double, std::milli>(at[k + 1] - at[k]).count();
  }
  const char* names[] = {"hash", "rooms", "pieces", "text", "colouring"};
  for (int k = 0; k < 5; ++k)
    bench.counters[names[k]] = steps[k] / static_cast<double>(bench.iterations());
  bench.counters["text_MB"] = static_cast<double>(state.json_text.size()) / 1e6;
}

BENCHMARK(BM_ConfigJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogicIdle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogicDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelIdle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextBoxIdle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextBoxDrag)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragSteps100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  std::printf("Frame budgets for the whole update: 2 ms idle, 4 ms in a drag (%d elements)\n",
              ELEMENTS);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
