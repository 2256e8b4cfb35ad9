// Loading background pictures away from the frame: failures answered again while the file is
// unchanged, results that arrive later, and loads that are stopped or overtaken.

#include "imaging/background_loader.hpp"

#include "imaging/test_imaging.hpp"
#include "support/blocking_svg_renderer.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace plantora::testing {
namespace {

using imaging::BackgroundLoader;
using imaging::BackgroundWorker;

struct LoaderTest : ::testing::Test, TempDir {
  std::string write(const std::string& name, const std::string& bytes) {
    const auto p = path / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  imaging::TestSvgRenderer renderer;
  imaging::TestRasterCodec codec;
  BackgroundWorker in_line{std::make_shared<imaging::InProcessBackground>(renderer, codec),
                           BackgroundWorker::Mode::InLine};
  BackgroundLoader loader;
};

TEST_F(LoaderTest, FailureIsAnsweredAgainWhileTheFileIsUnchanged) {
  const std::string broken = write("broken.png", "not a picture");
  for (int frame = 0; frame < 3; ++frame) {
    auto picture = loader.poll(broken, in_line);
    ASSERT_TRUE(picture && !*picture);
    EXPECT_EQ(picture->error(), "Failed to load image: not a test picture");
  }
  EXPECT_EQ(loader.attempts(), 1);
  EXPECT_EQ(codec.size_reads, 1);

  imaging::RgbaImage image{3, 2, std::vector<std::uint8_t>(24, 7)};
  write("broken.png", imaging::TestRasterCodec::encode(image, imaging::RasterFormat::Png));
  auto picture = loader.poll(broken, in_line);
  ASSERT_TRUE(picture && *picture);
  EXPECT_EQ((*picture)->image.size(), (imaging::PictureSize{3, 2}));
  EXPECT_EQ(loader.attempts(), 2);

  // A missing file is tried again once it appears; another path never gets the earlier failure.
  const std::string later = (path / "later.svg").string();
  EXPECT_FALSE(loader.poll(later, in_line)->has_value());
  EXPECT_FALSE(loader.poll(later, in_line)->has_value());
  EXPECT_EQ(loader.attempts(), 3);
  write("later.svg", "<svg size='10,10'/>");
  EXPECT_TRUE(loader.poll(later, in_line)->has_value());
  EXPECT_FALSE(loader.poll((path / "other.svg").string(), in_line)->has_value());
  EXPECT_EQ(loader.attempts(), 5);
}

// Counts wake-ups from the load threads and lets the test wait for them.
struct Waker {
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::condition_variable> woken = std::make_shared<std::condition_variable>();
  std::shared_ptr<int> count = std::make_shared<int>(0);

  std::function<void()> function() const {
    return [m = mutex, w = woken, c = count] {
      std::lock_guard lock(*m);
      ++*c;
      w->notify_all();
    };
  }
  bool wait_for(int n) const {
    std::unique_lock lock(*mutex);
    return woken->wait_for(lock, std::chrono::seconds(10), [&] { return *count >= n; });
  }
  int seen() const {
    std::lock_guard lock(*mutex);
    return *count;
  }
};

struct BackgroundWorkerTest : LoaderTest {
  BackgroundWorkerTest() { worker.set_waker(waker.function()); }
  BlockingSvgRenderer& blocking() { return method->renderer(); }

  std::shared_ptr<BlockingBackground> method = std::make_shared<BlockingBackground>();
  BackgroundWorker worker{method, BackgroundWorker::Mode::Thread};
  Waker waker;
};

TEST_F(BackgroundWorkerTest, HandsThePictureOverLaterAndWakesTheWindow) {
  const std::string plan = write("plan.svg", "<svg size='400,300'/>");
  EXPECT_FALSE(loader.poll(plan, worker)); // loading
  ASSERT_TRUE(blocking().wait_for_renders(1));
  EXPECT_FALSE(loader.poll(plan, worker)); // still loading, and not started again
  EXPECT_EQ(loader.attempts(), 1);
  EXPECT_EQ(waker.seen(), 0);

  blocking().release();
  ASSERT_TRUE(waker.wait_for(1));
  auto picture = loader.poll(plan, worker);
  ASSERT_TRUE(picture && *picture);
  EXPECT_EQ((*picture)->image.size(), (imaging::PictureSize{400, 300}));
  EXPECT_EQ((*picture)->width, 400.0f);
  EXPECT_FALSE(worker.busy());
  EXPECT_TRUE(worker.wait_idle(std::chrono::seconds(10)));
}

TEST_F(BackgroundWorkerTest, DropsResultsForAnotherPathOrAnOlderFile) {
  const std::string a = write("a.svg", "<svg size='10,10'/>");
  const std::string b = write("b.svg", "<svg size='20,20'/>");
  EXPECT_FALSE(loader.poll(a, worker));
  ASSERT_TRUE(blocking().wait_for_renders(1));
  EXPECT_FALSE(loader.poll(b, worker)); // another floor: a's load is stopped
  ASSERT_TRUE(blocking().wait_for_renders(2));

  // b changes while it renders: what was rendered from the old file is not shown.
  write("b.svg", "<svg size='30,30' />");
  blocking().release();
  ASSERT_TRUE(waker.wait_for(1));
  auto picture = loader.poll(b, worker); // dropped and loaded again, done by now or later
  EXPECT_EQ(loader.attempts(), 3);
  ASSERT_TRUE(waker.wait_for(2));
  if (!picture)
    picture = loader.poll(b, worker);
  ASSERT_TRUE(picture && *picture);
  EXPECT_EQ((*picture)->width, 30.0f);
  EXPECT_TRUE(worker.wait_idle(std::chrono::seconds(10)));
  EXPECT_EQ(waker.seen(), 2); // the stopped load of a woke nobody
}

// Waits in its load until it is stopped, as the helper process does until it is ended.
class StoppableMethod final : public imaging::BackgroundMethod {
public:
  imaging::BackgroundResult load(const std::string&, imaging::LoadStop& stop) const override {
    std::unique_lock lock(mutex_);
    ++started_;
    changed_.notify_all();
    lock.unlock();
    stop.on_stop([this] {
      std::lock_guard inner(mutex_);
      ended_ = true;
      changed_.notify_all();
    });
    lock.lock();
    changed_.wait(lock, [&] { return ended_; });
    return std::unexpected(std::string("ended"));
  }
  bool wait_started() const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return started_ > 0; });
  }

private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable int started_ = 0;
  mutable bool ended_ = false;
};

TEST_F(BackgroundWorkerTest, EndsAStoppedLoadAndNeverHandsItOut) {
  auto method = std::make_shared<StoppableMethod>();
  {
    BackgroundWorker stopping(method, BackgroundWorker::Mode::Thread);
    stopping.set_waker(waker.function());
    stopping.start("/plan.svg", std::nullopt);
    ASSERT_TRUE(method->wait_started());
    stopping.stop();
    EXPECT_FALSE(stopping.busy());
    EXPECT_FALSE(stopping.take());
    EXPECT_TRUE(stopping.wait_idle(std::chrono::seconds(10)));
    EXPECT_EQ(waker.seen(), 0);
  }
  // A worker that goes with a render under way neither waits for it nor is touched by it later.
  auto blocking = std::make_shared<BlockingBackground>();
  {
    BackgroundWorker going(blocking, BackgroundWorker::Mode::Thread);
    going.set_waker(waker.function());
    going.start(write("slow.svg", "<svg/>"), std::nullopt);
    ASSERT_TRUE(blocking->renderer().wait_for_renders(1));
  }
  blocking->renderer().release();
  EXPECT_EQ(waker.seen(), 0);
}

} // namespace
} // namespace plantora::testing
