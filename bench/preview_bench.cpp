// The live preview's costs: reading typical sensor bodies; one fetch run of 200 sensors over the
// real curl client against a loopback server in this process (counting the connections it saw);
// and a whole application frame with the Live Preview open on the 10,000-element floor (budget
// 8 ms).

#include "../tests/support/imgui_headless.hpp"
#include "app/plantora_app.hpp"
#include "bench_floor.hpp"
#include "platform/curl_http_client.hpp"
#include "preview/fetch_run.hpp"
#include "preview/sensor_response.hpp"
#include "timed_frame.hpp"
#include "ui/preview/retained_preview_area.hpp"
#include "util/clock.hpp"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace plantora;

void BM_ParseSensorResponse(benchmark::State& st) {
  struct Body {
    const char* body;
    bool home_assistant;
  };
  static const Body bodies[] = {
      {R"({"entity_id":"sensor.hall_temperature","state":"21.5","attributes":)"
       R"({"unit_of_measurement":"°C","friendly_name":"Hall temperature",)"
       R"("device_class":"temperature","state_class":"measurement"},)"
       R"("last_changed":"2024-01-01T10:00:00+00:00","last_updated":"2024-01-01T10:00:00+00:00"})",
       true},
      {R"({"value": 21.5, "unit": "C", "battery": 87, "rssi": -61})", false},
      {R"({"temperature": 21.5})", false},
      {"21.5", false},
  };
  const Body& b = bodies[st.range(0)];
  for (auto _ : st)
    benchmark::DoNotOptimize(
        preview::parse_sensor_response(b.body, "temperature", "C", b.home_assistant));
}
BENCHMARK(BM_ParseSensorResponse)->ArgName("body")->DenseRange(0, 3);

// 200 sensors in 20 rooms, all on one loopback server; the curl client reuses its connection.
void BM_FetchRun200Sensors(benchmark::State& st) {
  platform::init_curl_globally();
  httplib::Server server;
  std::mutex mutex;
  std::set<int> client_ports; // one client port per connection
  server.Get(R"(/sensor/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex);
      client_ports.insert(req.remote_port);
    }
    res.set_content(R"({"value": 21.5})", "application/json");
  });
  // Keep-alive as a sensor hub would: all requests of a run on one connection, no Nagle delay.
  server.set_keep_alive_max_count(1000);
  server.set_tcp_nodelay(true);
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  document::FloorPlanConfig config;
  config.floors.push_back({"ground", "Ground Floor", "", {}});
  for (int r = 0; r < 20; ++r) {
    document::RoomConfig room{"Room " + std::to_string(r), 0, 0, {}};
    for (int s = 0; s < 10; ++s)
      room.sensors["s" + std::to_string(s)] = document::SensorConfig{
          "http://127.0.0.1:" + std::to_string(port) + "/sensor/" + std::to_string(r * 10 + s),
          "C",
          {},
          {}};
    config.floors[0].rooms["room_" + std::to_string(r)] = room;
  }
  std::size_t runs = 0;
  for (auto _ : st) {
    // One client per run, as the worker makes one.
    platform::CurlHttpClient client({}, nullptr);
    preview::SensorValues values;
    preview::FetchErrors errors;
    preview::fetch_all_sensors(config, client, values, errors);
    if (!errors.lines.empty())
      st.SkipWithError(errors.lines.front().c_str());
    ++runs;
  }
  server.stop();
  serving.join();
  st.counters["connections_per_run"] =
      static_cast<double>(client_ports.size()) / static_cast<double>(runs);
}
BENCHMARK(BM_FetchRun200Sensors)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame with the Live Preview open: every element a room of the configuration, a third of
// them with a reading of their temperature sensor; with `reading_arrives`, one room's reading
// changes before each frame (the band of its box is painted again).
void BM_AppUpdateLivePreviewOpen(benchmark::State& st) {
  bench::BenchApp a(static_cast<int>(st.range(0)));
  app::PlantoraApp& app = a.app;
  app.project.sync_config_from_floors();
  std::size_t rooms = 0;
  preview::FloorReadings& readings =
      app.preview.sensor_values->floors[app.project.current_floor().id];
  for (auto& [key, room] : app.project.config_mut().floors[0].rooms) {
    room.sensors["temperature"] = document::SensorConfig{"http://127.0.0.1:9/t", "C", {}, {}};
    if (rooms++ % 3 == 0)
      readings[key]["temperature"] = preview::SensorValue::reading(21.5, "C");
  }
  app.preview.auto_refresh = false;
  app.open_preview_window();
  a.imgui.mouse_to({600, 400});
  for (int i = 0; i < 5; ++i)
    a.frame();
  // While a run stores readings, a room changes before most frames.
  const bool arriving = st.range(1) != 0;
  const std::string arriving_room = app.project.config().floors[0].rooms.begin()->first;
  double reading = 0.0;
  for (auto _ : st) {
    if (arriving) {
      std::lock_guard lock(app.preview.sensor_values->mutex);
      readings[arriving_room]["temperature"] = preview::SensorValue::reading(reading += 0.1, "C");
    }
    st.SetIterationTime(a.frame());
  }
  st.counters["rooms"] = static_cast<double>(rooms);
}

// What every frame with the preview open pays to learn whether its pictures still hold: the key
// of the floor layer and those of the room box bands (the same floor and table as above).
void BM_PreviewAreaKey(benchmark::State& st) {
  document::Project project = document::Project::make_default();
  bench_floor::fill(project.current_floor_mut(), static_cast<int>(st.range(0)));
  project.sync_config_from_floors();
  preview::FloorReadings readings;
  std::size_t rooms = 0;
  for (auto& [key, room] : project.config_mut().floors[0].rooms) {
    room.sensors["temperature"] = document::SensorConfig{"http://127.0.0.1:9/t", "C", {}, {}};
    if (rooms++ % 3 == 0)
      readings[key]["temperature"] = preview::SensorValue::reading(21.5, "C");
  }
  const document::Floor& floor = project.current_floor();
  const auto visible = floor.visible_elements();
  const document::FloorConfig& floor_config = project.config().floors[0];
  const ui::PreviewFit fit = ui::fit_preview({{0, 0}, {900, 600}}, floor);
  const std::size_t bands = ui::box_band_count(floor_config.rooms.size(), {});
  std::vector<ui::BoxBand> out;
  for (auto _ : st) {
    benchmark::DoNotOptimize(ui::preview_floor_key(floor, visible));
    ui::box_bands(floor_config, readings, fit, bands, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PreviewAreaKey)->ArgName("elements")->Arg(10'000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_AppUpdateLivePreviewOpen)
    ->ArgNames({"elements", "reading_arrives"})
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
