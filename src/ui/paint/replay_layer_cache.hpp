#pragma once
// Retained layers without a GPU, for tests: a layer's content is recorded once and replayed onto
// the target whenever it is shown, so a frame paints what a direct frame would, and tests can ask
// which layers were repainted.

#include "ui/paint/layer_cache.hpp"
#include "ui/paint/recording_painter.hpp"

#include <map>

namespace plantora::ui {

class ReplayLayerCache final : public LayerCache {
public:
  struct Layer {
    RecordingPainter content;
    ScreenRect area;
    std::uint64_t key = 0;
    bool ready = false;
    int repaints = 0;
  };
  std::map<int, Layer> layers;

  bool holds(int slot, const ScreenRect& area, std::uint64_t key) override {
    const auto it = layers.find(slot);
    return it != layers.end() && it->second.ready && it->second.key == key &&
           it->second.area == area;
  }
  Painter* begin(int slot, const ScreenRect& area, std::uint64_t key) override {
    Layer& l = layers[slot];
    l.content.ops.clear();
    l.area = area;
    l.key = key;
    l.ready = false;
    ++l.repaints;
    return &l.content;
  }
  bool finish(int slot) override {
    layers[slot].ready = true;
    return true;
  }
  void show(int slot, Painter& target) override { replay(layers[slot].content.ops, target); }

  // Repaints of all layers so far.
  int repaints() const {
    int n = 0;
    for (const auto& [slot, l] : layers) {
      n += l.repaints;
    }
    return n;
  }
};

} // namespace plantora::ui
