#pragma once
// The toolkit half of the retained layers: each layer is painted into a private Dear ImGui draw
// list over its area; a subclass turns the finished list into a picture (the GL one renders it
// into a texture) and says how the picture goes onto the window's draw list.

#include "ui/paint/imdrawlist_painter.hpp"
#include "ui/paint/layer_cache.hpp"

#include <imgui.h>

#include <memory>
#include <optional>
#include <vector>

namespace plantora::ui {

class DrawListLayerCache : public LayerCache {
public:
  DrawListLayerCache();
  ~DrawListLayerCache() override;

  bool holds(int slot, const ScreenRect& area, std::uint64_t key) override;
  Painter* begin(int slot, const ScreenRect& area, std::uint64_t key) override;
  bool finish(int slot) override;
  // Onto an ImDrawListPainter through add_picture; onto any other painter as an image.
  void show(int slot, Painter& target) override;

  // How often layers were repainted and pictures shown, for the benchmark and tests.
  long repaints() const { return repaints_; }
  long pictures_shown() const { return shown_; }

protected:
  // Makes the picture of layer `slot` from its finished draw data (display position and size are
  // the layer's area); returns its texture, or 0 when there is none.
  virtual TextureId render_layer(int slot, const ImDrawData& data) = 0;
  // Puts the picture onto `list` over `area`. By default an ordinary image.
  virtual void add_picture(ImDrawList& list, TextureId texture, const ScreenRect& area);

private:
  struct Layer {
    std::unique_ptr<ImDrawList> list;
    std::optional<ImDrawListPainter> painter;
    ScreenRect area;
    std::uint64_t key = 0;
    ImVec2 framebuffer_scale;
    ImTextureID font_texture = nullptr;
    TextureId texture = 0;
  };
  Layer& layer(int slot);

  std::vector<Layer> layers_;
  long repaints_ = 0;
  long shown_ = 0;
};

} // namespace plantora::ui
