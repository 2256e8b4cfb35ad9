// The real `plantora` executable: failing without a display, idling, and closing.

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "x11_probe.hpp"

#include <chrono>
#include <filesystem>
#include <thread>

namespace plantora::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ExecutableTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("plantora-exe-test-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "config");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The program as a user starts it, with default logging and an empty settings folder.
  std::map<std::string, std::optional<std::string>> environment() const {
    return {{"PLANTORA_LOG", std::nullopt},
            {"PLANTORA_LOG_STYLE", std::nullopt},
            {"XDG_CONFIG_HOME", (dir / "config").string()}};
  }

  fs::path dir;
};

TEST_F(ExecutableTest, WithoutADisplayReportsTheShellErrorAndExitsWithOne) {
  auto env = environment();
  env["DISPLAY"] = std::nullopt;
  env["WAYLAND_DISPLAY"] = std::nullopt;
  ChildProcess child(PLANTORA_EXE, env, dir / "stderr.txt");
  ASSERT_GT(child.pid(), 0);
  EXPECT_EQ(child.wait_for_exit(30s), 1);
  const auto text = child.stderr_text();
  EXPECT_TRUE(text.starts_with("Error: ")) << text;
  EXPECT_TRUE(text.ends_with("\n")) << text;
  EXPECT_GT(text.size(), std::string("Error: \n").size()) << "the error has a description";
}

TEST_F(ExecutableTest, IdlesWithoutCpuAndExitsWithZeroWhenTheWindowIsClosed) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "needs an X display (tests/window/run-under-xvfb)";
  ChildProcess child(PLANTORA_EXE, environment(), dir / "stderr.txt");
  ASSERT_GT(child.pid(), 0);

  std::optional<Window> window;
  for (auto end = std::chrono::steady_clock::now() + 30s;
       !window && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(50ms)) {
    window = find_window_of(display, child.pid());
    ASSERT_FALSE(child.wait_for_exit(0ms).has_value()) << child.stderr_text();
  }
  ASSERT_TRUE(window.has_value()) << "no window appeared";
  EXPECT_EQ(window_name(display, *window), "Plantora");

  // Once the first frames are drawn, a window without input or repaint requests sleeps. A busy
  // loop would use a whole second of CPU here. On a loaded machine the first frames can take a
  // while, so wait until the program has gone quiet (or give up after 20 s) before measuring.
  long before = child.cpu_ticks();
  for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(500ms);
    const long now = child.cpu_ticks();
    const bool quiet = now - before <= 1;
    before = now;
    if (quiet) {
      break;
    }
  }
  std::this_thread::sleep_for(1s);
  const long used = child.cpu_ticks() - before;
  EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 5) << "CPU ticks used in one idle second";

  send_close_request(display, *window);
  EXPECT_EQ(child.wait_for_exit(30s), 0);
  XCloseDisplay(display);
  EXPECT_EQ(child.stderr_text(), "");
  // Start-up reads the recent-files list but writes nothing.
  EXPECT_TRUE(fs::is_empty(dir / "config"));
}

} // namespace
} // namespace plantora::testing
