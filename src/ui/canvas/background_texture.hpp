#pragma once
// The floor's background picture on the canvas: the texture port of the window, the handle that
// frees a texture when its last copy goes, and the outside help the loading needs.

#include "imaging/background_worker.hpp"
#include "imaging/rgba_image.hpp"
#include "ui/paint/painter.hpp"

#include <memory>
#include <optional>
#include <string_view>

namespace plantora::ui {

// GPU textures of the window; the real one is OpenGL, tests count uploads.
class TexturePort {
public:
  virtual ~TexturePort() = default;
  // Straight RGBA with linear filtering, clamped edges and no mipmaps; none when refused.
  virtual std::optional<TextureId> upload(const imaging::RgbaImage& image,
                                          std::string_view name) = 0;
  virtual void release(TextureId texture) = 0;
};

// One uploaded texture; the last copy releases it through its port.
class TextureHandle {
public:
  TextureHandle(TexturePort& port, TextureId id);
  TextureId id() const { return id_; }

private:
  TextureId id_;
  std::shared_ptr<void> owner_;
};

// What the canvas needs to load a picture; not owned. Without both nothing is loaded.
struct BackgroundPorts {
  imaging::BackgroundWorker* worker = nullptr;
  TexturePort* textures = nullptr;
};

// Painted over the canvas fill, under the grid: white, slightly transparent.
inline constexpr Rgba BACKGROUND_TINT{255, 255, 255, 200};

} // namespace plantora::ui
