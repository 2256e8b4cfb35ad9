// PNG and PDF export of a 10,000-element floor that looks like a plan (filled and outlined rooms,
// walls, named elements), and the whole export as a program against the whole rsvg-convert
// program drawing the same SVG at the same size (1600 x 1000 on white), in the same run.
//
// The comparison runs both as processes: our side is this program started again with
// --export-png, which opens the saved project and writes the floor's PNG, as rsvg-convert reads
// the floor's SVG and writes its PNG. Each side is timed by the wall clock, the figure a user
// waits for and the one the ratio is quoted by, and by the CPU time the process and its children
// spend (process start included), which a busy machine disturbs less. The repetitions of all
// cases are interleaved at random, so both sides meet the same moments of the machine.

#include "bench_floor.hpp"
#include "document/svj.hpp"
#include "exporting/floor_svg.hpp"
#include "exporting/image_export.hpp"
#include "platform/png_jpeg_codec.hpp"
#include "platform/rsvg_renderer.hpp"
#include "ratio_reporter.hpp"
#include "util/wall_clock.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace plantora;

// A plan's colours: rooms in pale fills with dark outlines, walls dark and thick.
drawing::Element plan_element(int i) {
  static const drawing::Color fills[] = {
      {233, 196, 106, 255}, {42, 157, 143, 200}, {244, 162, 97, 230}, {189, 178, 255, 255}};
  static const char* names[] = {"Kitchen", "Bedroom", "Bath", "Office", "Hall"};
  drawing::Element e = bench_floor::make_element(i);
  e.name = std::string(names[i % 5]) + " " + std::to_string(i / 5 + 1);
  e.style.stroke = drawing::Color{38, 70, 83, 255};
  if (std::holds_alternative<drawing::Line>(e.shape.kind)) {
    e.name = "Wall";
    e.style.stroke_width = 1.5f;
  } else {
    e.style.fill = fills[(i / 4) % 4];
    e.style.stroke_width = 0.5f;
  }
  return e;
}

const document::Floor& floor() {
  static const document::Floor f = [] {
    document::Floor x("ground", "Ground Floor");
    for (int i = 0; i < 10'000; ++i)
      x.add_element(plan_element(i));
    return x;
  }();
  return f;
}

platform::RsvgRenderer renderer;
platform::PngJpegCodec codec;
const exporting::ImagePorts ports{renderer, codec};

void BM_FloorToPng(benchmark::State& state) {
  for (auto _ : state) {
    auto png = exporting::floor_to_png(floor(), ports);
    benchmark::DoNotOptimize(png);
  }
}
BENCHMARK(BM_FloorToPng)->Unit(benchmark::kMillisecond);

void BM_FloorToPdf(benchmark::State& state) {
  for (auto _ : state) {
    auto pdf = exporting::floor_to_pdf(floor(), ports);
    benchmark::DoNotOptimize(pdf);
  }
}
BENCHMARK(BM_FloorToPdf)->Unit(benchmark::kMillisecond);

// The parts of the PNG export: drawing, and encoding the drawn picture.
void BM_RenderOnly(benchmark::State& state) {
  const std::string svg = exporting::floor_to_svg(floor());
  for (auto _ : state) {
    auto picture = renderer.parse(svg);
    auto image = (*picture)->render(1600, 1000, 2.0f, {255, 255, 255, 255});
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_RenderOnly)->Unit(benchmark::kMillisecond);

void BM_EncodeOnly(benchmark::State& state) {
  const std::string svg = exporting::floor_to_svg(floor());
  const auto image = *(*renderer.parse(svg))->render(1600, 1000, 2.0f, {255, 255, 255, 255});
  for (auto _ : state) {
    auto png = codec.encode_png(image);
    benchmark::DoNotOptimize(png);
  }
}
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond);

// The inputs of both programs, written once: the project and the same floor's SVG.
struct Inputs {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("plantora_image_bench_" + std::to_string(::getpid()));
  std::filesystem::path project = dir / "plan.svj";
  std::filesystem::path svg = dir / "plan.svg";
  std::filesystem::path png = dir / "plan.png";
  bool ok = false;

  Inputs() {
    std::filesystem::create_directories(dir);
    document::Project p = document::Project::make_default();
    p.floors_mut()[0] = floor();
    std::ofstream(svg, std::ios::binary) << exporting::floor_to_svg(floor());
    ok = document::svj::save_project(p, project, util::SystemWallClock()).has_value();
  }
  ~Inputs() { std::filesystem::remove_all(dir); }
};

const Inputs& inputs() {
  static const Inputs i;
  return i;
}

// Arg: 1 times the wall clock, 0 the CPU time of the children.
void run_process(benchmark::State& state, const std::string& command) {
  if (!inputs().ok) {
    state.SkipWithError("the project could not be saved");
    return;
  }
  const auto children_cpu = [] {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  };
  const bool wall = state.range(0) != 0;
  for (auto _ : state) {
    const double cpu = children_cpu();
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      break;
    }
    state.SetIterationTime(
        wall ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
             : children_cpu() - cpu);
  }
}

void clocks(benchmark::internal::Benchmark* b) {
  b->ArgName("wall")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
}

void BM_ExportProcessOurs(benchmark::State& state) {
  run_process(state, std::filesystem::read_symlink("/proc/self/exe").string() + " --export-png " +
                         inputs().project.string() + " " + inputs().png.string());
}
BENCHMARK(BM_ExportProcessOurs)->Apply(clocks);

void BM_ExportProcessRsvgConvert(benchmark::State& state) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
    state.SkipWithError("rsvg-convert is not installed");
    return;
  }
  run_process(state, "rsvg-convert -w 1600 -h 1000 -b white -o " + inputs().png.string() + " " +
                         inputs().svg.string());
}
BENCHMARK(BM_ExportProcessRsvgConvert)->Apply(clocks);

// The program our side of the comparison starts: open the project, write its first floor's PNG.
int export_png(const char* project_path, const char* png_path) {
  const auto project = document::svj::load_project(project_path);
  if (!project)
    return 1;
  const auto png = exporting::floor_to_png(project->floors()[0], ports);
  if (!png)
    return 1;
  std::ofstream out(png_path, std::ios::binary);
  out << *png;
  return out.good() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--export-png")
    return export_png(argv[2], argv[3]);
  plantora::bench::RatioReporter reporter;
  plantora::bench::run_interleaved(argc, argv, reporter, 5);
  reporter.print_ratio("whole process, wall clock, ours / rsvg-convert (same SVG, 1600 x 1000)",
                       "BM_ExportProcessOurs/wall:1", "BM_ExportProcessRsvgConvert/wall:1");
  reporter.print_ratio("whole process, CPU time, ours / rsvg-convert",
                       "BM_ExportProcessOurs/wall:0", "BM_ExportProcessRsvgConvert/wall:0");
  benchmark::Shutdown();
  return 0;
}
