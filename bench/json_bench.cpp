// Writing and reading the floors and configuration JSON of a 10,000-element project, with
// nlohmann-json and simdjson (the limit to measure the reader against) parsing the same texts in
// the same run as the references. The like-for-like figures come first: the generic value parse
// against their whole-document parse. The typed readers, which build the project's records and
// check them, are set against the same parses after that, as a bound rather than a match.
#include "document/config.hpp"
#include "document/floors_json.hpp"
#include "ratio_reporter.hpp"
#include "json/value.hpp"

#include <benchmark/benchmark.h>
#ifdef PLANTORA_HAVE_NLOHMANN
#include <nlohmann/json.hpp>
#endif
#ifdef PLANTORA_HAVE_SIMDJSON
#include <simdjson.h>
#endif

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace plantora;

// The count is across all floors, not per floor: make_floors deals element i to floor i %
// floor_count, so each of the 4 floors holds 2,500 elements.
constexpr int element_count = 10'000;
constexpr int floor_count = 4;

// Each floor gets the same two layers, then elements cycle through four shapes by i % 4: a
// rectangle, an 8-point polygon, a line, and a path using every path command (move, line, quad,
// cubic, close). The writer and the reader therefore pass through each shape branch on every run.
std::vector<document::Floor> make_floors() {
  std::vector<document::Floor> floors(floor_count);
  for (int f = 0; f < floor_count; ++f) {
    floors[f].id = "floor_" + std::to_string(f);
    floors[f].name = "Floor " + std::to_string(f);
    floors[f].layers = {{0, "Layer 0", true, false}, {1, "Walls", true, true}};
  }
  for (int i = 0; i < element_count; ++i) {
    drawing::Element e;
    e.id = "room_" + std::to_string(i);
    e.name = "Room " + std::to_string(i);
    // Elements sit on a grid of 100 per row with fractional steps, so the writer formats
    // non-integer numbers; for example, i = 250 gives x = 10 + 50 × 37.25 = 1872.5 and y = 20 + 2
    // × 29.5 = 79.
    const float x = 10.0f + static_cast<float>(i % 100) * 37.25f;
    const float y = 20.0f + static_cast<float>(i / 100) * 29.5f;
    switch (i % 4) {
    case 0:
      e.shape = drawing::Rect{x, y, 120.5f, 80.0f};
      break;
    case 1: {
      drawing::Polygon p;
      for (int k = 0; k < 8; ++k)
        p.points.push_back(
            {x + static_cast<float>(k) * 3.7f, y + static_cast<float>(k % 3) * 1.1f});
      e.shape = p;
      break;
    }
    case 2:
      e.shape = drawing::Line{{x, y}, {x + 100.0f, y + 0.333f}};
      break;
    default:
      e.shape = drawing::Path{{drawing::MoveTo{{x, y}}, drawing::LineTo{{x + 10, y}},
                               drawing::QuadTo{{x + 12, y + 4}, {x + 15, y + 9}},
                               drawing::CubicTo{{x, y + 1}, {x + 2, y + 3}, {x + 4, y + 5}},
                               drawing::Close{}}};
    }
    e.style = {drawing::Color{30, 30, 58, 200}, drawing::Color{74, 74, 122, 255}, 2.0f};
    // The layer alternates 0 and 1, matching the two layer ids declared on every floor.
    e.layer_id = static_cast<std::uint64_t>(i % 2);
    // One element in seven is rotated and one in five carries a group id. Because the id is i / 5
    // and is set only when i is a multiple of 5, each group id labels a single element: i = 10
    // gets group_2.
    e.rotation = i % 7 == 0 ? 0.785398f : 0.0f;
    if (i % 5 == 0)
      e.group_id = "group_" + std::to_string(i / 5);
    floors[static_cast<std::size_t>(i % floor_count)].elements.push_back(std::move(e));
  }
  return floors;
}

// Builds one floor entry per floor and one room per element, keyed by the element id. Every room
// has a temperature sensor. A power sensor, with a header map, is added only when the id has an
// even length: room_0 to room_9 (6 chars) and room_100 to room_999 (8 chars) get one, so 910 of
// the 10,000 rooms do.
document::FloorPlanConfig make_config(const std::vector<document::Floor>& floors) {
  document::FloorPlanConfig c;
  c.home_assistant = document::HomeAssistantConfig{"http://homeassistant.local:8123", "token"};
  for (const auto& floor : floors) {
    document::FloorConfig fc{floor.id, floor.name, document::floor_svg_path(floor.id), {}};
    for (const auto& e : floor.elements) {
      document::RoomConfig room{e.name, 123.25f, 456.5f, {}};
      room.sensors["temperature"] = {"", "C", {}, "sensor." + e.id + "_temperature"};
      if (e.id.size() % 2 == 0)
        room.sensors["power"] = {
            "http://10.0.0.2/" + e.id, "W", {{"Accept", "application/json"}}, {}};
      fc.rooms.emplace(e.id, std::move(room));
    }
    c.floors.push_back(std::move(fc));
  }
  return c;
}

// These accessors build their value on the first call and then share it among all benchmarks and
// main, so no benchmark pays for building its input.
const std::vector<document::Floor>& floors() {
  static const auto f = make_floors();
  return f;
}
const document::FloorPlanConfig& config() {
  static const auto c = make_config(floors());
  return c;
}
const std::string& floors_text() {
  static const std::string t = document::floors_to_json(floors());
  return t;
}
// The same floors with names in other scripts, some with escapes: the reader's UTF-8 check and
// its escape path, which the ASCII texts above never reach.
const std::string& floors_text_non_ascii() {
  // Works on a fresh copy of the floors with only the names replaced. The counter n runs across
  // all floors, so the five names repeat in turn, each followed by a number from 0 to 9,999.
  static const std::string t = [] {
    auto f = make_floors();
    static constexpr const char* names[] = {"Küche ", "Wohnzimmer – Süd ", "東京の部屋 ",
                                            "Tür \"Ost\" 🚪 ", "Ωmega\tΣ "};
    std::size_t n = 0;
    for (auto& floor : f)
      for (auto& e : floor.elements) {
        e.name = names[n % 5] + std::to_string(n);
        ++n;
      }
    return document::floors_to_json(f);
  }();
  return t;
}
const std::string& config_text() {
  // The pretty form is what BM_ConfigWrite produces, so that benchmark's byte count matches its
  // own output.
  static const std::string t = *config().to_json_pretty();
  return t;
}

// Throughput is iterations times the text length. For the write benchmarks this is the length of
// the same text the loop produces.
void bytes(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void BM_FloorsWrite(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(document::floors_to_json(floors()));
  bytes(state, floors_text());
}
void BM_FloorsRead(benchmark::State& state) {
  for (auto _ : state) {
    auto f = document::parse_floors_json(floors_text());
    if (!f)
      state.SkipWithError("floors text refused");
    benchmark::DoNotOptimize(f);
  }
  bytes(state, floors_text());
}
void BM_FloorsReadNonAscii(benchmark::State& state) {
  for (auto _ : state) {
    auto f = document::parse_floors_json(floors_text_non_ascii());
    if (!f)
      state.SkipWithError("floors text refused");
    benchmark::DoNotOptimize(f);
  }
  bytes(state, floors_text_non_ascii());
}
// The generic value parse builds a tree with no typed records. This is the figure matched like for
// like against nlohmann-json and simdjson.
void BM_FloorsValueParse(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(json::parse(floors_text()));
  bytes(state, floors_text());
}
void BM_ConfigWrite(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(config().to_json_pretty());
  bytes(state, config_text());
}
// The typed reader builds and checks the configuration records, so it does more work than
// ConfigValueParse on the same text.
void BM_ConfigRead(benchmark::State& state) {
  for (auto _ : state) {
    auto c = document::FloorPlanConfig::from_json(config_text());
    if (!c)
      state.SkipWithError("config text refused");
    benchmark::DoNotOptimize(c);
  }
  bytes(state, config_text());
}
void BM_ConfigValueParse(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(json::parse(config_text()));
  bytes(state, config_text());
}
BENCHMARK(BM_FloorsWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorsRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorsReadNonAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorsValueParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigValueParse)->Unit(benchmark::kMillisecond);

#ifdef PLANTORA_HAVE_NLOHMANN
void BM_FloorsNlohmannParse(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(nlohmann::json::parse(floors_text()));
  bytes(state, floors_text());
}
void BM_ConfigNlohmannParse(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(nlohmann::json::parse(config_text()));
  bytes(state, config_text());
}
BENCHMARK(BM_FloorsNlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigNlohmannParse)->Unit(benchmark::kMillisecond);
#endif

#ifdef PLANTORA_HAVE_SIMDJSON
// The whole document parsed into simdjson's tape (its DOM), the parser reused across iterations.
void simdjson_parse(benchmark::State& state, const std::string& text) {
  // The padded copy that simdjson requires is made once, outside the timed loop. Reusing one
  // parser lets later iterations reuse the buffers it allocated.
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    auto doc = parser.parse(padded);
    if (doc.error())
      state.SkipWithError("simdjson refused the text");
    benchmark::DoNotOptimize(doc);
  }
  bytes(state, text);
}
void BM_FloorsSimdjsonParse(benchmark::State& state) {
  simdjson_parse(state, floors_text());
}
void BM_ConfigSimdjsonParse(benchmark::State& state) {
  simdjson_parse(state, config_text());
}
BENCHMARK(BM_FloorsSimdjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigSimdjsonParse)->Unit(benchmark::kMillisecond);
#endif

using plantora::bench::RatioReporter;

} // namespace

int main(int argc, char** argv) {
  // Initialize consumes the benchmark flags before main reads anything else.
  benchmark::Initialize(&argc, argv);
  // Calling floors_text and config_text here builds both texts, and the data behind them, before
  // any benchmark starts timing.
  std::printf("floors.json: %zu bytes, config.json: %zu bytes, %d elements\n", floors_text().size(),
              config_text().size(), element_count);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A line is printed only when the reporter has results for both names. It has none when a filter
  // skipped a case or when a reference library was not compiled in.
  const auto ratio = [&](const char* reference, const char* ours) {
    if (const auto r = reporter.ratio(reference, ours))
      std::printf("  %-24s vs %-22s: reference / ours = %.2f\n", ours, reference, *r);
  };
  std::printf("Like for like, the whole document into a generic tree:\n");
  ratio("BM_FloorsNlohmannParse", "BM_FloorsValueParse");
  ratio("BM_FloorsSimdjsonParse", "BM_FloorsValueParse");
  ratio("BM_ConfigNlohmannParse", "BM_ConfigValueParse");
  ratio("BM_ConfigSimdjsonParse", "BM_ConfigValueParse");
  // The typed readers check and build records as well as parsing, so these ratios act as a bound
  // rather than a like-for-like match.
  std::printf("The typed readers (records built and checked) against the same parses:\n");
  ratio("BM_FloorsNlohmannParse", "BM_FloorsRead");
  ratio("BM_FloorsSimdjsonParse", "BM_FloorsRead");
  ratio("BM_ConfigNlohmannParse", "BM_ConfigRead");
  ratio("BM_ConfigSimdjsonParse", "BM_ConfigRead");
  benchmark::Shutdown();
  return 0;
}
