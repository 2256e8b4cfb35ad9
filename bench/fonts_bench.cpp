// Start-up cost of the font atlas: adding the faces and building the atlas, as load_fonts does
// once before the first frame.

#include "ui/theme/fonts.hpp"

#include <benchmark/benchmark.h>
#include <imgui.h>

namespace {

void BM_LoadFonts(benchmark::State& state) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  for (auto _ : state) {
    plantora::ui::load_fonts(io);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h); // what the renderer uploads
    benchmark::DoNotOptimize(pixels);
    state.counters["atlas_px"] = static_cast<double>(w) * h;
  }
  ImGui::DestroyContext(ctx);
}
BENCHMARK(BM_LoadFonts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
