// PNG and PDF export of the 10,000-element floor, against rsvg-convert drawing the same SVG at
// the same size (1600 x 1000 on white) in the same run.

#include "bench_floor.hpp"
#include "exporting/floor_svg.hpp"
#include "exporting/image_export.hpp"
#include "platform/png_jpeg_codec.hpp"
#include "platform/rsvg_renderer.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace plantora;

const document::Floor& floor() {
  static const document::Floor f = [] {
    document::Floor x("ground", "Ground Floor");
    bench_floor::fill(x);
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

// The reference: the whole rsvg-convert program, process start and file writing included.
void BM_RsvgConvertReference(benchmark::State& state) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
    state.SkipWithError("rsvg-convert is not installed");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path();
  const auto in = dir / "plantora_bench_floor.svg";
  const auto out = dir / "plantora_bench_floor.png";
  std::ofstream(in, std::ios::binary) << exporting::floor_to_svg(floor());
  const std::string command =
      "rsvg-convert -w 1600 -h 1000 -b white -o " + out.string() + " " + in.string();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("rsvg-convert failed");
      break;
    }
  }
  std::filesystem::remove(in);
  std::filesystem::remove(out);
}
BENCHMARK(BM_RsvgConvertReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
