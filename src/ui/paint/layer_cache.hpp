#pragma once
// Retained painting: a layer's content is painted once into an offscreen picture and shown as one
// textured rectangle in later frames, until the caller's key for it changes. The real program
// keeps the pictures on the GPU; without one, content is painted directly every frame.

#include "ui/paint/painter.hpp"

#include <cstdint>

namespace plantora::ui {

class LayerCache {
public:
  virtual ~LayerCache() = default;

  // Whether layer `slot` holds content painted over `area` under `key`.
  virtual bool holds(int slot, const ScreenRect& area, std::uint64_t key) = 0;
  // Starts repainting layer `slot` over `area` under `key`: paint its content into the painter
  // returned, then call finish. None when the layer cannot be retained now.
  virtual Painter* begin(int slot, const ScreenRect& area, std::uint64_t key) = 0;
  // Whether the layer now holds what was painted since begin.
  virtual bool finish(int slot) = 0;
  // Puts the layer's content on `target` where it was painted.
  virtual void show(int slot, Painter& target) = 0;
};

// Paints `content` as layer `slot` through `cache`: reused while the key holds, repainted when it
// changes, and painted straight onto `target` when there is no cache or it cannot retain it.
template <typename Content>
void paint_layer(LayerCache* cache, int slot, const ScreenRect& area, std::uint64_t key,
                 Painter& target, Content&& content) {
  if (cache != nullptr) {
    if (cache->holds(slot, area, key)) {
      cache->show(slot, target);
      return;
    }
    if (Painter* layer = cache->begin(slot, area, key)) {
      content(*layer);
      if (cache->finish(slot)) {
        cache->show(slot, target);
        return;
      }
    }
  }
  content(target);
}

} // namespace plantora::ui
