// One whole application frame (theme, keyboard, menus, bars, both side panels with auto-sync on,
// canvas with its retained layers, no GPU) on floors of 10,000 to 300,000 elements: idle, and
// while dragging a selection of 100 elements. The budgets at 10,000 are 2 ms idle and 4 ms in a
// drag frame; at 100,000, 8 ms in a drag frame; an idle frame stays under 1 ms at any size, as
// it follows what changed, not the floor. Each case also prints the median of its frames
// (median_ms), steadier than the mean on a busy machine. With auto-save on and a current file,
// every frame also pays the change detector, and every 30 s the save; both are measured alone
// as well.

#include "app/autosave.hpp"
#include "app/plantora_app.hpp"
#include "bench_floor.hpp"
#include "document/change_detector.hpp"
#include "document/unsaved_changes.hpp"
#include "support/autosave_hash.hpp"
#include "support/siphash.hpp"
#include "timed_frame.hpp"
#include "util/clock.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace plantora;

using App = bench::BenchApp;

// A current file for the auto-save benchmarks, removed at the end.
struct BenchFile {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("plantora_bench_" + std::to_string(::getpid()) + ".svj");
  ~BenchFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

// Args: the number of elements on the floor; auto-save on with a current file (1) or not (0).
// With auto-save, the step has saved and is idle, so every frame pays the settled detector.
void BM_AppUpdateIdle(benchmark::State& st) {
  App a(static_cast<int>(st.range(0)));
  const BenchFile file;
  if (st.range(1) != 0) {
    a.app.current_file = file.path;
    a.frame();                                 // arms
    a.clock.advance(std::chrono::seconds(31)); // the next frame saves
  }
  a.imgui.mouse_to({600, 400});
  for (int i = 0; i < 5; ++i)
    a.frame();
  bench::FrameTimes times;
  float dx = 1.0f;
  for (auto _ : st) {
    dx = -dx; // a pointer move over the canvas
    a.imgui.mouse_to({600 + dx, 400});
    st.SetIterationTime(times.add(a.frame()));
  }
  st.counters["median_ms"] = times.median_ms();
  st.counters["layer_repaints"] = static_cast<double>(a.layers.repaints());
}

constexpr std::int64_t SIZES[] = {10'000, 30'000, 100'000, 300'000};

BENCHMARK(BM_AppUpdateIdle)
    ->ArgNames({"elements", "auto_save"})
    ->ArgsProduct({{std::begin(SIZES), std::end(SIZES)}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Starts dragging 100 selected elements; returns where the press was.
ImVec2 start_drag(App& a) {
  a.app.canvas_settings.snap_to_grid = false;
  a.imgui.mouse_to({600, 400});
  a.frame();
  const auto& elements = a.app.project.current_floor().elements;
  for (int i = 0; i < 400 && a.app.canvas.selected_ids.size() < 100; i += 4) {
    a.app.canvas.selected_ids.insert(elements[static_cast<std::size_t>(i)].id);
  }
  a.frame();
  const ImVec2 press{a.app.canvas.origin.x + 3.0f * a.app.canvas.scale,
                     a.app.canvas.origin.y + 2.0f * a.app.canvas.scale};
  a.imgui.mouse_to(press);
  a.frame();
  a.imgui.mouse_button(0, true);
  a.frame();
  float dx = 10.0f;
  // The first frames of the drag paint the layers around the moved run once; time the rest.
  for (int i = 0; i < 3; ++i) {
    dx = -dx;
    a.imgui.mouse_to({press.x + 20.0f + dx, press.y + 20.0f});
    a.frame();
  }
  return press;
}

// One frame of the drag under way: the pointer moves by 20 pixels.
double drag_frame(App& a, ImVec2 press, float& dx) {
  dx = -dx;
  a.imgui.mouse_to({press.x + 20.0f + dx, press.y + 20.0f});
  return a.frame();
}

// Drags 100 selected elements; the caller has set up the app.
void drag_frames(benchmark::State& st, App& a) {
  const ImVec2 press = start_drag(a);
  float dx = 10.0f;
  bench::FrameTimes times;
  for (auto _ : st)
    st.SetIterationTime(times.add(drag_frame(a, press, dx)));
  st.counters["median_ms"] = times.median_ms();
  st.counters["layer_repaints"] = static_cast<double>(a.layers.repaints());
  if (a.app.canvas.drag_mode != ui::DragMode::Moving) {
    st.SkipWithError("the drag did not move the selection");
  }
}

// Args: auto-sync on (1: the configuration text follows every drag frame) or off (0), and the
// number of elements on the floor.
void BM_AppUpdateDragging100(benchmark::State& st) {
  App a(static_cast<int>(st.range(1)));
  a.app.json_editor.auto_sync = st.range(0) != 0;
  drag_frames(st, a);
}
BENCHMARK(BM_AppUpdateDragging100)
    ->ArgNames({"auto_sync", "elements"})
    ->ArgsProduct({{1, 0}, {std::begin(SIZES), std::end(SIZES)}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same drag with auto-save on and a current file: the detector runs in every frame, and
// every 30 s of the test clock (1,875 frames of 16 ms) one frame saves. The run starts with that
// frame, timed alone (save_frame_ms), then times the drag frames between saves; period_ms is the
// average frame of a whole period, its save included. Args: elements on the floor, auto-save on
// (1) or off (0, the reference at the same size).
void BM_AppUpdateDragging100Autosave(benchmark::State& st) {
  App a(static_cast<int>(st.range(0)));
  const BenchFile file;
  a.app.auto_save = st.range(1) != 0;
  a.app.current_file = file.path;
  const ImVec2 press = start_drag(a);
  float dx = 10.0f;
  double save = 0.0;
  if (a.app.auto_save) {
    // Armed since the drag began; the next frame is the first one 30 s later.
    a.clock.advance(app::AUTOSAVE_DELAY);
    save = drag_frame(a, press, dx);
    if (a.app.autosave_dirty_since || !std::filesystem::exists(file.path))
      st.SkipWithError("the frame did not save");
  }
  bench::FrameTimes times;
  double total = 0.0;
  for (auto _ : st) {
    const double t = times.add(drag_frame(a, press, dx));
    total += t;
    st.SetIterationTime(t);
  }
  constexpr double PERIOD_FRAMES = 30.0 / 0.016;
  const double frame = total / static_cast<double>(st.iterations());
  st.counters["median_ms"] = times.median_ms();
  st.counters["save_frame_ms"] = save * 1e3;
  st.counters["period_ms"] = (frame * (PERIOD_FRAMES - 1.0) + save) / PERIOD_FRAMES * 1e3;
  if (a.app.canvas.drag_mode != ui::DragMode::Moving)
    st.SkipWithError("the drag did not move the selection");
}
BENCHMARK(BM_AppUpdateDragging100Autosave)
    ->ArgNames({"elements", "auto_save"})
    ->Args({10'000, 1})
    ->Args({10'000, 0})
    ->Args({100'000, 1})
    ->Args({100'000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Frames that only look, on a plan just saved, with auto-save on and a current file: a wheel
// zoom (in and out in turn), a drag with the Pan tool, a click that selects (its press and its
// release a frame each, on two elements in turn) and a drag of 100 locked elements. None of them
// changes the project, so none should cost in proportion to it. Args: what the frames do (0
// zoom, 1 pan, 2 select click, 3 locked drag), elements.
void BM_AppUpdateLooking(benchmark::State& st) {
  App a(static_cast<int>(st.range(1)));
  const BenchFile file;
  a.app.current_file = file.path;
  a.app.canvas_settings.snap_to_grid = false;
  const auto save = [&] {
    a.frame();                                 // arms
    a.clock.advance(std::chrono::seconds(31)); // the next frame saves
    a.frame();
  };
  const ImVec2 centre{600, 400};
  a.imgui.mouse_to(centre);
  save();
  ImVec2 press = centre;
  const int kind = static_cast<int>(st.range(0));
  if (kind == 1) {
    a.app.canvas_settings.tool = ui::Tool::Pan;
    a.imgui.mouse_button(0, true);
    a.frame();
  } else if (kind == 3) {
    press = start_drag(a);
    a.imgui.mouse_button(0, false);
    a.frame();
    a.app.lock_selected(true);
    save();
    a.imgui.mouse_to(press);
    a.frame();
    a.imgui.mouse_button(0, true);
    a.frame();
  }
  // Two rooms in view to click in turn: the first rooms of two rows.
  const auto room_at = [&](float x, float y) {
    return ImVec2{a.app.canvas.origin.x + x * a.app.canvas.scale,
                  a.app.canvas.origin.y + y * a.app.canvas.scale};
  };
  const ImVec2 rooms[] = {room_at(3.0f, 2.0f), room_at(35.0f, 7.0f)};
  for (int i = 0; i < 5; ++i)
    a.frame();
  bench::FrameTimes times;
  long frame = 0;
  for (auto _ : st) {
    ++frame;
    const float step = frame % 2 == 0 ? 20.0f : -20.0f;
    switch (kind) {
    case 0:
      a.imgui.io().MouseWheel = frame % 2 == 0 ? 1.0f : -1.0f;
      break;
    case 1:
    case 3:
      a.imgui.mouse_to({press.x + 20.0f + step, press.y + 20.0f});
      break;
    default:
      if (frame % 2 == 1)
        a.imgui.mouse_to(rooms[(frame / 2) % 2]);
      a.imgui.mouse_button(0, frame % 2 == 1);
      break;
    }
    st.SetIterationTime(times.add(a.frame()));
  }
  st.counters["median_ms"] = times.median_ms();
  if (a.app.unsaved_changes.any() || a.app.autosave_dirty_since)
    st.SkipWithError("a frame changed the project");
  if (kind == 2 && frame >= 2 && a.app.canvas.selected_ids.size() != 1)
    st.SkipWithError("the clicks did not select");
}
BENCHMARK(BM_AppUpdateLooking)
    ->ArgNames({"kind", "elements"})
    ->ArgsProduct({{0, 1, 2, 3}, {10'000, 100'000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The default project with the bench floor and its rooms.
document::Project hashed_project(int elements) {
  document::Project project = document::Project::make_default();
  bench_floor::fill(project.current_floor_mut(), elements);
  project.sync_config_from_floors();
  return project;
}

// The change hash alone on the default configuration of a floor. Arg: elements.
void BM_AutosaveHash(benchmark::State& st) {
  const document::Project project = hashed_project(static_cast<int>(st.range(0)));
  for (auto _ : st)
    benchmark::DoNotOptimize(testing::autosave_hash(project));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// What the frame step pays instead of the hash: the detector, after one element moved, settled
// (idle and saving frames) or not (the frame that arms). Args: elements, settled.
void BM_AutosaveDetector(benchmark::State& st) {
  document::Project project = hashed_project(static_cast<int>(st.range(0)));
  document::ProjectChangeDetector detector;
  float dx = 1.0f;
  for (auto _ : st) {
    project.current_floor_mut().elements[0].shape.translate(dx, 0.0f);
    dx = -dx;
    benchmark::DoNotOptimize(detector.changed(project, st.range(1) != 0));
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// What a frame pays to learn that a write left the project as its file holds it (a click that
// only selects, on a project just saved or opened): one walk of every value the file holds.
// Once a change has been found, the check costs nothing until the next save. Arg: elements.
void BM_UnsavedChangesAfterAWrite(benchmark::State& st) {
  document::Project project = hashed_project(static_cast<int>(st.range(0)));
  document::UnsavedChanges unsaved;
  unsaved.mark_saved(project);
  for (auto _ : st) {
    project.current_floor_mut();
    benchmark::DoNotOptimize(unsaved.refresh(project));
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_UnsavedChangesAfterAWrite)
    ->ArgName("elements")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_AutosaveHash)
    ->ArgName("elements")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutosaveDetector)
    ->ArgNames({"elements", "settled"})
    ->ArgsProduct({{10'000, 100'000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

// The reference: SipHash-1-3 over a flat buffer of 90 bytes per element, about what the change
// hash feeds, so the ratio shows what walking the project adds.
void BM_SipHashFlat(benchmark::State& st) {
  const std::string bytes(static_cast<std::size_t>(st.range(0)) * 90, 'x');
  for (auto _ : st)
    benchmark::DoNotOptimize(testing::siphash13(bytes));
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_SipHashFlat)
    ->ArgName("elements")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
