#pragma once
// Pictures as OpenGL textures for the canvas. Use it with the window's GL context current.

#include "ui/canvas/background_texture.hpp"

namespace plantora::platform {

class GlTextures final : public ui::TexturePort {
public:
  std::optional<ui::TextureId> upload(const imaging::RgbaImage& image,
                                      std::string_view name) override;
  void release(ui::TextureId texture) override;
};

} // namespace plantora::platform
