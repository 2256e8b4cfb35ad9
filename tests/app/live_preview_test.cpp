// The Live Preview window driven through frames, with a real worker thread and a fake HTTP
// client (no network). The suite's name puts it into the ThreadSanitizer run.

#include "app/floor_commands.hpp"
#include "app_fixture.hpp"
#include "document/svj.hpp"
#include "platform/curl_http_client.hpp"
#include "support/raw_server.hpp"
#include "support/temp_dir.hpp"

#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace plantora::testing {
namespace {

using namespace std::chrono_literals;

// Answers every GET with one response, or the body set for its URL; can hold the answers back
// until released.
struct FakeSensorServer {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  long status = 200;
  std::string body = R"({"value": 21.456})";
  std::map<std::string, std::string> bodies;
  int requests = 0;
  std::vector<std::string> asked; // the URLs, in the order asked

  void hold() {
    std::lock_guard lock(mutex);
    held = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      held = false;
    }
    changed.notify_all();
  }
  int request_count() {
    std::lock_guard lock(mutex);
    return requests;
  }
  // True once `n` requests have come in; a worker is a real thread, so not for ever.
  bool wait_for_requests(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return requests >= n; });
  }
  std::vector<std::string> urls_asked() {
    std::lock_guard lock(mutex);
    return asked;
  }
};

class FakeClient final : public preview::HttpClient {
public:
  explicit FakeClient(std::shared_ptr<FakeSensorServer> server) : server_(std::move(server)) {}
  std::expected<preview::HttpResponse, preview::HttpError>
  get(const preview::HttpRequest& request) override {
    std::unique_lock lock(server_->mutex);
    ++server_->requests;
    server_->asked.push_back(request.url);
    server_->changed.notify_all();
    server_->changed.wait(lock, [&] { return !server_->held; });
    const auto body = server_->bodies.find(request.url);
    return preview::HttpResponse{server_->status,
                                 body == server_->bodies.end() ? server_->body : body->second,
                                 "application/json",
                                 {}};
  }

private:
  std::shared_ptr<FakeSensorServer> server_;
};

class LivePreview : public AppTest {
protected:
  LivePreview() {
    app.use_http_clients([server = server](std::shared_ptr<const std::atomic<bool>>) {
      return std::make_unique<FakeClient>(server);
    });
    app.project.current_floor_mut().elements.push_back(
        rect_element("room_1", "Kitchen", 100, 100, 200, 150));
    document::RoomConfig room{"Kitchen", 200, 175, {}};
    room.sensors["temperature"] = document::SensorConfig{"http://10.0.0.1/t", "C", {}, {}};
    app.project.config_mut().floors[0].rooms["room_1"] = room;
  }
  ~LivePreview() override {
    server->release();
    // Every worker, also one that was told to stop and still waits for its answer.
    EXPECT_TRUE(app.stop_fetch_worker(5s)) << "a fetch did not end";
  }

  // The worker is a real thread: wait for it, but not for ever.
  void wait_idle() {
    for (int i = 0; i < 5000 && app.preview.is_fetching->load(); ++i)
      std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(app.preview.is_fetching->load()) << "the fetch did not end";
  }

  std::string status() {
    const auto* s = probe.find("preview/status");
    return s ? s->text : std::string();
  }

  std::vector<std::string> box_lines() { return probe.texts_with_prefix("preview/box_line"); }

  // Opens the window without auto-refresh, fetches once and draws what the run stored.
  void fetch_once() {
    app.preview.auto_refresh = false;
    app.open_preview_window();
    frame();
    click("preview/fetch");
    wait_idle();
    frame();
  }

  std::shared_ptr<FakeSensorServer> server = std::make_shared<FakeSensorServer>();
};

TEST_F(LivePreview, OpeningTakesThePollIntervalFromTheConfiguration) {
  app.preview.auto_refresh = false;
  app.project.config_mut().poll_interval = 2;
  open_menu("Preview");
  click("menu/Open Preview Window");
  EXPECT_TRUE(app.preview.window_open);
  EXPECT_EQ(app.preview.poll_secs, 5u);

  app.project.config_mut().poll_interval = 600;
  app.preview.window_open = false; // it would lie over the button
  frame();
  click("properties/Open Preview");
  EXPECT_EQ(app.preview.poll_secs, 300u); // brought into range by the window's field
  EXPECT_EQ(server->request_count(), 0);
}

TEST_F(LivePreview, FirstFrameFetchesShowsFetchingThenTheReading) {
  frame();
  EXPECT_FALSE(probe.has("preview/window"));
  server->hold();
  app.open_preview_window();
  frame(); // last fetch lies 1000 s back: due at once
  EXPECT_TRUE(app.preview.is_fetching->load());
  frame();
  EXPECT_EQ(status(), "Fetching...");
  EXPECT_EQ(item("preview/fetch").text, "Fetching...");
  EXPECT_FALSE(item("preview/fetch").enabled);
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Kitchen", "temperature: --C"}));

  clock.advance(3s);
  server->release();
  wait_idle();
  frame();
  // Counted from the start of the run, not its end.
  EXPECT_EQ(status(), "Updated 3s ago");
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Kitchen", "temperature: 21.5C"}));
  EXPECT_TRUE(item("preview/fetch").enabled);
  EXPECT_FALSE(probe.has("preview/error"));
}

TEST_F(LivePreview, AutoRefreshStartsARunOncePollSecondsHavePassed) {
  app.project.config_mut().poll_interval = 5;
  app.open_preview_window();
  frame();
  wait_idle();
  EXPECT_EQ(server->request_count(), 1);
  clock.advance(4s);
  frames(2);
  EXPECT_EQ(server->request_count(), 1);
  clock.advance(1s);
  frame();
  wait_idle();
  EXPECT_EQ(server->request_count(), 2);

  // Switched off: only "Fetch Sensors" starts runs.
  app.preview.auto_refresh = false;
  clock.advance(100s);
  frames(2);
  EXPECT_EQ(server->request_count(), 2);
  click("preview/fetch");
  wait_idle();
  EXPECT_EQ(server->request_count(), 3);
  frame();
  EXPECT_EQ(status(), "Updated 0s ago");
}

TEST_F(LivePreview, FailedSensorsShowAsErrorLinesAndRedBoxLines) {
  server->status = 503;
  app.open_preview_window();
  frame();
  wait_idle();
  frame();
  EXPECT_EQ(probe.texts_with_prefix("preview/error"),
            (std::vector<std::string>{"Fetched 0/1 sensors (1 failed)",
                                      "Kitchen/temperature: HTTP 503"}));
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Kitchen", "temperature: HTTP 503"}));
}

TEST_F(LivePreview, RepaintsWhileOpenAndCloseStopsThem) {
  app.preview.auto_refresh = false;
  app.open_preview_window();
  frames(2);
  const int before = shell.repaints;
  frame();
  EXPECT_EQ(shell.repaints, before + 1);
  click("preview/close");
  EXPECT_FALSE(app.preview.window_open);
  const int after = shell.repaints;
  frames(2);
  EXPECT_EQ(shell.repaints, after);
}

TEST_F(LivePreview, ReadingsStoredWhileClosedShowOnReopening) {
  server->hold();
  app.open_preview_window();
  frame();
  click("preview/close");
  server->release();
  wait_idle();
  app.open_preview_window();
  frame();
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Kitchen", "temperature: 21.5C"}));
}

// Every floor numbers its rooms from room_1: each floor's room shows what its own sensors read.
TEST_F(LivePreview, RoomsOfTwoFloorsWithOneKeyShowTheirOwnReadings) {
  app.project.config_mut().floors[0].rooms["room_1"].sensors = {
      {"pressure", document::SensorConfig{"http://10.0.0.1/p", "hPa", {}, {}}}};
  app::add_floor(app.project); // floor_2, now current
  app.project.current_floor_mut().elements.push_back(
      rect_element("room_1", "Attic", 100, 100, 200, 150));
  document::RoomConfig attic{"Attic", 200, 175, {}};
  attic.sensors["temperature"] = document::SensorConfig{"http://10.0.0.1/t", "C", {}, {}};
  app.project.config_mut().floors[1].rooms["room_1"] = attic;
  server->bodies["http://10.0.0.1/p"] = R"({"value": 1013.24})";

  app.preview.auto_refresh = false;
  app.open_preview_window();
  frames(2);
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Attic", "temperature: --C"}));
  click("preview/fetch");
  wait_idle();
  frame();
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Attic", "temperature: 21.5C"}));
  app.project.selected_floor_index = 0;
  frame();
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Kitchen", "pressure: 1013.2hPa"}));
}

// A floor deleted and a new one that takes its id: the new floor's room_1 shows none of the old
// room's readings, and nothing was asked for it yet.
TEST_F(LivePreview, ADeletedFloorsReadingsDoNotShowOnTheFloorThatTakesItsId) {
  app::add_floor(app.project);
  app::add_floor(app.project); // floor_3, current
  const auto add_room = [&](const std::string& url) {
    app.project.current_floor_mut().elements = {rect_element("room_1", "Den", 100, 100, 200, 150)};
    document::RoomConfig den{"Den", 200, 175, {}};
    den.sensors["temperature"] = document::SensorConfig{url, "C", {}, {}};
    app.project.config_mut().floors[2].rooms = {{"room_1", den}};
  };
  add_room("http://10.0.0.1/old");
  server->bodies["http://10.0.0.1/old"] = R"({"value": 33.3})";
  fetch_once();
  ASSERT_EQ(box_lines(), (std::vector<std::string>{"Den", "temperature: 33.3C"}));
  const int asked = server->request_count();

  app.preview.window_open = false; // it would lie over the buttons
  frame();
  click("properties/-");
  click("properties/+");
  ASSERT_EQ(app.project.current_floor().id, "floor_3");
  add_room("http://10.0.0.1/new");
  app.open_preview_window();
  frames(2);
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Den", "temperature: --C"}));
  EXPECT_EQ(server->request_count(), asked);
}

// Another project opened while a run of this one is under way shows none of this project's
// readings, neither those stored before nor those the run stores later.
TEST_F(LivePreview, AnOpenedProjectShowsNoReadingsOfTheProjectBefore) {
  const TempDir dir;
  const std::filesystem::path file = dir.path / "same_rooms.svj";
  ASSERT_TRUE(document::svj::save_project(app.project, file, wall_clock));
  fetch_once();
  ASSERT_EQ(box_lines(), (std::vector<std::string>{"Kitchen", "temperature: 21.5C"}));

  server->hold();
  server->body = R"({"value": 5})";
  click("preview/fetch");
  app.open_project_from_path(file);
  frame();
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Kitchen", "temperature: --C"}));
  server->release();
  wait_idle();
  frame();
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Kitchen", "temperature: --C"}));
}

// A run under way when another project is opened asks none of the old project's sensors after
// the answer it is waiting for, and the new project's first fetch starts at once: it need not
// wait for that answer, from a server that ignores the stop.
TEST_F(LivePreview, AnOpenedProjectsFetchDoesNotWaitForTheRunBefore) {
  auto& room = app.project.config_mut().floors[0].rooms["room_1"];
  room.sensors["humidity"] = document::SensorConfig{"http://10.0.0.1/h", "%", {}, {}};
  room.sensors["temperature"].url = "http://10.0.0.1/t";
  const TempDir dir;
  const std::filesystem::path file = dir.path / "other.svj";
  document::Project other = app.project;
  other.config_mut().floors[0].rooms["room_1"].sensors = {
      {"temperature", document::SensorConfig{"http://10.0.0.2/t", "C", {}, {}}}};
  ASSERT_TRUE(document::svj::save_project(other, file, wall_clock));

  server->hold();
  app.open_preview_window();
  frame(); // due at once: the run asks for humidity, then would ask for temperature
  ASSERT_TRUE(server->wait_for_requests(1));
  app.open_project_from_path(file);
  frame(); // the new project's fetch is due at once too
  EXPECT_TRUE(app.preview.is_fetching->load());
  ASSERT_TRUE(server->wait_for_requests(2));
  server->release();
  wait_idle();
  EXPECT_TRUE(app.stop_fetch_worker(2s)); // the run before has ended as well
  frame();
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Kitchen", "temperature: 21.5C"}));
  EXPECT_EQ(server->urls_asked(),
            (std::vector<std::string>{"http://10.0.0.1/h", "http://10.0.0.2/t"}));
}

TEST_F(LivePreview, StopAtExitWaitsForTheRunningWorker) {
  server->hold();
  app.open_preview_window();
  frame();
  ASSERT_TRUE(server->wait_for_requests(1)); // a run not yet asking would just end
  EXPECT_FALSE(app.stop_fetch_worker(20ms)); // still held by the server
  server->release();
  EXPECT_TRUE(app.stop_fetch_worker(2s));
  EXPECT_FALSE(app.preview.is_fetching->load());
}

// The real client, against a server that accepts the connection and never answers: quitting
// ends the run at once, well within the second that exit waits, with nothing left running.
TEST_F(LivePreview, QuitDuringAFetchThatGetsNoAnswerIsPrompt) {
  static std::once_flag curl_ready;
  std::call_once(curl_ready, platform::init_curl_globally);
  const RawServer silent;
  app.use_http_clients([](std::shared_ptr<const std::atomic<bool>> stop) {
    return std::make_unique<platform::CurlHttpClient>(platform::CurlOptions{}, std::move(stop));
  });
  app.project.config_mut().floors[0].rooms["room_1"].sensors["temperature"].url = silent.url("/");
  app.open_preview_window();
  frame();
  pollfd waiting{silent.fd, POLLIN, 0};
  ASSERT_EQ(poll(&waiting, 1, 5000), 1) << "the run did not connect"; // held in the backlog
  std::this_thread::sleep_for(300ms); // the run now waits for an answer that never comes
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_TRUE(app.stop_fetch_worker(1s));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 500ms);
  EXPECT_FALSE(app.preview.is_fetching->load());
}

} // namespace
} // namespace plantora::testing
