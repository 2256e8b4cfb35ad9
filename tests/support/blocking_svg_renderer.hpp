#pragma once
// An SVG renderer whose renders wait until the test releases them, as a render of a heavy drawing
// keeps its thread busy; safe to use from several threads at once. The document's size comes from
// a leading "<svg size='W,H'" (else 100 x 100) and the picture is its fill colour.

#include "imaging/background_method.hpp"
#include "imaging/svg_renderer.hpp"
#include "imaging/test_imaging.hpp"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace plantora::testing {

class BlockingSvgRenderer final : public imaging::SvgRenderer {
public:
  std::expected<std::unique_ptr<imaging::SvgPicture>, std::string>
  parse(std::string_view svg) const override {
    if (!svg.starts_with("<svg"))
      return std::unexpected(std::string("not an SVG document"));
    return std::make_unique<Picture>(imaging::test_svg_size(svg), *this);
  }

  // Lets every render, running or to come, finish.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Waits until `n` renders have begun; false after `limit`.
  bool wait_for_renders(int n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return begun_ >= n; });
  }
  int renders_begun() const {
    std::lock_guard lock(mutex_);
    return begun_;
  }

private:
  class Picture final : public imaging::SvgPicture {
  public:
    Picture(imaging::SvgSize size, const BlockingSvgRenderer& owner) : size_(size), owner_(owner) {}
    imaging::SvgSize size() const override { return size_; }
    std::expected<imaging::RgbaImage, std::string>
    render(std::uint32_t width, std::uint32_t height, float,
           std::array<std::uint8_t, 4> fill) const override {
      {
        std::unique_lock lock(owner_.mutex_);
        ++owner_.begun_;
        owner_.changed_.notify_all();
        owner_.changed_.wait(lock, [&] { return owner_.released_; });
      }
      imaging::RgbaImage image{width, height, {}};
      image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
      for (std::size_t i = 0; i < image.pixels.size(); i += 4)
        std::memcpy(&image.pixels[i], fill.data(), 4);
      return image;
    }

  private:
    imaging::SvgSize size_;
    const BlockingSvgRenderer& owner_;
  };

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable int begun_ = 0;
  bool released_ = false;
};

// Loads in this process with the blocking renderer, which it owns: a thread still rendering when
// the test's own objects are gone keeps what it uses. Raster pictures go to the test codec, whose
// counters are not for several threads.
class BlockingBackground final : public imaging::BackgroundMethod {
public:
  imaging::BackgroundResult load(const std::string& path, imaging::LoadStop& stop) const override {
    return inner_.load(path, stop);
  }
  BlockingSvgRenderer& renderer() const { return renderer_; }

private:
  mutable BlockingSvgRenderer renderer_;
  imaging::TestRasterCodec codec_;
  imaging::InProcessBackground inner_{renderer_, codec_};
};

} // namespace plantora::testing
