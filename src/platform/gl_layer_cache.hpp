#pragma once
// Retained canvas layers on the GPU: each layer's draw list is rendered once into a texture of
// its own (through the OpenGL 3 backend of Dear ImGui) and shown as one textured rectangle.
// Create it with the window's GL context current, and destroy it before that context goes.

#include "ui/paint/draw_list_layer_cache.hpp"

#include <vector>

namespace plantora::platform {

class GlLayerCache final : public ui::DrawListLayerCache {
public:
  GlLayerCache();
  ~GlLayerCache() override;
  GlLayerCache(const GlLayerCache&) = delete;
  GlLayerCache& operator=(const GlLayerCache&) = delete;

protected:
  ui::TextureId render_layer(int slot, const ImDrawData& data) override;
  // The texture holds premultiplied colour: it is blended as such, then the backend's own blending
  // is restored.
  void add_picture(ImDrawList& list, ui::TextureId texture, const ui::ScreenRect& area) override;

private:
  struct Target {
    unsigned framebuffer = 0;
    unsigned texture = 0;
    int width = 0;
    int height = 0;
  };
  std::vector<Target> targets_;
  bool usable_ = false;
};

} // namespace plantora::platform
