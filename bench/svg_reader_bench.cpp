// Our SVG reader against librsvg on the same bytes: a generated drawing of 2,000 shapes in
// groups, with transforms, a style sheet and style attributes. librsvg parses and reports the
// intrinsic size; ours parses, resolves styles and references and builds the paths.
#include "importing/svg_reader.hpp"
#include "ratio_reporter.hpp"

#include <benchmark/benchmark.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <string>

namespace {

// Builds one SVG text: every 20 shapes close the previous wing group and open a new one, and each
// shape's kind follows i % 5. For example, i = 40 opens a group with translate(150,56), since 40 %
// 7 * 30 = 150 and 40 / 20 * 28 = 56.
std::string drawing_of(int shapes) {
  std::string s =
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     width="210mm" height="297mm" viewBox="0 0 2100 2970">
  <style>.room { fill: #e9c46a; stroke: #264653; stroke-width: 2 } g.wing .room { fill-opacity: .8 }
    #hall { fill: rgb(42, 157, 143) }</style>
  <defs><symbol id="desk" viewBox="0 0 10 10"><rect width="10" height="5"/></symbol></defs>
)";
  for (int i = 0; i < shapes; ++i) {
    if (i % 20 == 0) {
      // The first group has no group before it to close.
      if (i > 0) {
        s += "</g>\n";
      }
      s += "<g class=\"wing\" transform=\"translate(" + std::to_string(i % 7 * 30) + "," +
           std::to_string(i / 20 * 28) + ") rotate(" + std::to_string(i % 5) + ")\">\n";
    }
    // Within a group x runs from 0 to 1900 in steps of 100, inside the 2100-wide view box; i = 47
    // gives x = 700.
    const std::string x = std::to_string(i % 20 * 100);
    // The five cases cycle evenly, so 2,000 shapes give 400 of each kind.
    switch (i % 5) {
    case 0:
      s += "<rect class=\"room\" x=\"" + x + "\" y=\"0\" width=\"90\" height=\"25\"/>\n";
      break;
    case 1:
      s += "<path style=\"fill:#bdb2ff;stroke:#1d3557;stroke-width:0.5\" d=\"M" + x +
           ",0 h80 v20 h-40 v5 H" + x + " Z\"/>\n";
      break;
    case 2:
      s += "<circle cx=\"" + x + "\" cy=\"12\" r=\"10\" fill=\"orange\"/>\n";
      break;
    case 3:
      s += "<line x1=\"" + x + "\" y1=\"0\" x2=\"" + x + "\" y2=\"25\" stroke=\"black\"/>\n";
      break;
    case 4:
      // This refers to the symbol in defs, so our reader has to resolve a reference on every fifth
      // shape.
      s += "<use xlink:href=\"#desk\" x=\"" + x + "\" width=\"20\" height=\"20\"/>\n";
      break;
    }
  }
  // Closes the group opened at the last multiple of 20.
  s += "</g>\n</svg>\n";
  return s;
}

const std::string& drawing() {
  // Built on the first call and shared by both benchmarks, so both parse identical bytes and
  // building the text is never timed.
  static const std::string d = drawing_of(2000);
  return d;
}

void BM_OurReader(benchmark::State& state) {
  const std::string& bytes = drawing();
  for (auto _ : state) {
    // On failure the run is marked with the reader's message and stops, so no time is reported for
    // a broken parse.
    auto doc = plantora::importing::read_svg(bytes);
    if (!doc) {
      state.SkipWithError(doc.error().c_str());
      return;
    }
    // Keeps the parsed size observable so the optimiser cannot drop the read.
    benchmark::DoNotOptimize(doc->size);
  }
  // Gives throughput as iterations times the drawing's length in bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_OurReader)->Unit(benchmark::kMicrosecond);

void BM_Librsvg(benchmark::State& state) {
  const std::string& bytes = drawing();
  for (auto _ : state) {
    GError* error = nullptr;
    // A new handle is made each iteration, so librsvg's parse is inside the timed loop.
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()),
                                                   bytes.size(), &error);
    if (!handle) {
      // A fixed message stands in if librsvg returned no handle but left error unset.
      state.SkipWithError(error ? error->message : "librsvg failed");
      return;
    }
    gdouble w = 0, h = 0;
    benchmark::DoNotOptimize(rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h));
    benchmark::DoNotOptimize(w);
    // The handle is released each iteration, so memory does not build up across iterations.
    g_object_unref(handle);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Librsvg)->Unit(benchmark::kMicrosecond);

} // namespace

// Runs both and prints the ratio ours / librsvg, which should stay at or below 1.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  plantora::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratio is printed only when the reporter has results for both benchmarks.
  if (const auto r = reporter.ratio("BM_OurReader", "BM_Librsvg"))
    std::printf("ratio ours/librsvg: %.3f (%zu bytes, 2000 shapes)\n", *r, drawing().size());
  benchmark::Shutdown();
  return 0;
}
