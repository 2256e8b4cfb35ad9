// A background picture that takes long to render never holds up the frame: the floor is drawn and
// edited meanwhile, the status bar says the picture is loading, a result for a floor or file no
// longer shown is dropped, and leaving does not wait for the render.

#include "app/status_bar.hpp"
#include "counting_textures.hpp"
#include "files_fixture.hpp"
#include "support/blocking_svg_renderer.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace plantora::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view LOADING = "Loading background...";

// Waits until `done` holds, at most ten seconds.
template <typename Condition> bool eventually(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

struct BackgroundParts {
  std::shared_ptr<BlockingBackground> method = std::make_shared<BlockingBackground>();
  CountingTextures textures;
};

class BackgroundLoading : protected BackgroundParts, public FilesAppTest {
protected:
  BackgroundLoading() : FilesAppTest(nullptr, nullptr, &textures, method) {}
  ~BackgroundLoading() override { method->renderer().release(); }

  BlockingSvgRenderer& renderer() { return method->renderer(); }
  document::Floor& floor() { return app.project.current_floor_mut(); }
  std::string write_file(const std::string& name, const std::string& bytes) {
    const auto p = dir() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  bool loading_shown() {
    const auto fields = app::status_bar_fields(app, clock.now());
    return std::find(fields.begin(), fields.end(), LOADING) != fields.end();
  }
  int wakes() const { return shell.wakes->load(); }
};

TEST_F(BackgroundLoading, TheFrameNeverWaitsForThePicture) {
  const std::string plan = write_file("plan.svg", "<svg size='400,300'/>");
  floor().background_svg = plan;
  frame();
  ASSERT_TRUE(renderer().wait_for_renders(1));
  EXPECT_TRUE(app.canvas.background_loading);
  EXPECT_GE(shell.repaints, 1); // so that the status bar shows it without waiting for input
  frame();
  EXPECT_TRUE(loading_shown());
  EXPECT_TRUE(textures.uploads.empty());

  tap('R'); // the window goes on answering meanwhile
  EXPECT_EQ(app.canvas_settings.tool, ui::Tool::Rectangle);
  EXPECT_EQ(renderer().renders_begun(), 1); // and the picture is not rendered again
  EXPECT_EQ(wakes(), 0);

  renderer().release();
  ASSERT_TRUE(eventually([&] { return wakes() == 1; }));
  take_log();
  const int repaints = shell.repaints;
  frame();
  ASSERT_EQ(textures.uploads.size(), 1u);
  EXPECT_EQ(textures.uploads[0].name, "background_" + plan);
  EXPECT_EQ(textures.uploads[0].size, (imaging::PictureSize{400, 300}));
  EXPECT_EQ(app.canvas.background_size, (ui::Vec2{400, 300}));
  EXPECT_FALSE(app.canvas.background_loading);
  EXPECT_EQ(take_log(), std::vector<std::string>{"INFO plantora::ui::canvas] Loaded background: " +
                                                 plan + " (400x300)"});
  EXPECT_GT(shell.repaints, repaints);
  frame();
  EXPECT_FALSE(loading_shown());
}

TEST_F(BackgroundLoading, AResultForAFloorNoLongerShownIsDropped) {
  floor().background_svg = write_file("a.svg", "<svg size='10,10'/>");
  frame();
  ASSERT_TRUE(renderer().wait_for_renders(1));

  document::Floor upper = app.project.floors()[0];
  upper.id = "upper";
  upper.background_svg = write_file("b.svg", "<svg size='20,20'/>");
  app.project.floors_mut().push_back(upper);
  app.project.selected_floor_index = 1;
  frame(); // a's load is stopped, b's starts
  ASSERT_TRUE(renderer().wait_for_renders(2));
  EXPECT_TRUE(app.canvas.background_loading);

  app.clear_background(); // and b's goes too
  frame();
  EXPECT_FALSE(app.canvas.background_loading);
  renderer().release();
  EXPECT_TRUE(app.stop_background_loading(10s)); // both threads are done
  frames(2);
  EXPECT_TRUE(textures.uploads.empty());
  EXPECT_EQ(wakes(), 0);

  app.project.selected_floor_index = 0; // a again: loaded anew
  frame();
  ASSERT_TRUE(eventually([&] { return wakes() == 1; }));
  frame();
  ASSERT_EQ(textures.uploads.size(), 1u);
  EXPECT_EQ(textures.uploads[0].size, (imaging::PictureSize{10, 10}));
}

// Leaving with a render under way: the app goes at once, and the render's thread, released later,
// touches nothing of it.
TEST_F(BackgroundLoading, QuittingWhileRenderingIsPromptAndClean) {
  auto method = std::make_shared<BlockingBackground>();
  auto other =
      std::make_unique<app::PlantoraApp>(app::AppEnvironment{.clock = &clock,
                                                             .recent_files_path = std::nullopt,
                                                             .textures = &textures,
                                                             .background_method = method});
  other->project.current_floor_mut().background_svg = write_file("slow.svg", "<svg/>");
  imgui.frame([&] { other->update(shell); });
  ASSERT_TRUE(method->renderer().wait_for_renders(1));

  // A render in this process cannot be interrupted: the wait at exit gives up after its limit.
  EXPECT_FALSE(other->stop_background_loading(10ms));
  other.reset();
  method->renderer().release();
  ASSERT_TRUE(eventually([&] { return method.use_count() == 1; })); // the thread has ended
  EXPECT_TRUE(textures.uploads.empty());
  EXPECT_EQ(wakes(), 0);
}

} // namespace
} // namespace plantora::testing
