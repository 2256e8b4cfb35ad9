#pragma once
// Which visible elements a frame paints live and which come from retained layers, with the keys
// that say when a layer must be painted again.

#include "document/floor.hpp"
#include "ui/screen_geometry.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plantora::ui {

struct CanvasState;

enum CanvasLayer : int {
  LAYER_BELOW = 0, // canvas fill, grid and the elements before the live run
  LAYER_ABOVE = 1, // the elements after it
  LAYER_MINIMAP_BELOW = 2,
  LAYER_MINIMAP_ABOVE = 3,
};

struct LayerSplit {
  std::vector<const drawing::Element*> visible;
  // Per visible element: 1 when selected; empty while nothing is selected.
  std::vector<std::uint8_t> selected;
  // Visible elements [live_begin, live_end) are painted live, every frame.
  std::size_t live_begin = 0;
  std::size_t live_end = 0;
  std::uint64_t below = 0; // key of the elements before the live run, with their selection
  std::uint64_t above = 0; // key of the elements after it
};

// While a selection is moved, resized or rotated, the run from its first to its last visible
// member is live, so only that run is painted per frame and the order of painting holds; at any
// other time the run is empty and everything belongs to the layer below.
LayerSplit split_layers(const CanvasState& state, const document::Floor& floor);
// The same into `out`.
void split_layers(const CanvasState& state, const document::Floor& floor, LayerSplit& out);

// The split of the last frame, made again only from what changed since: the floor's part
// (visible elements and their keys) when the floor's owner tells a new revision for it, the
// selection's part when the selection or the live run's drag changed. A floor given without a
// revision is split afresh.
class LayerSplitCache {
public:
  const LayerSplit& split(const CanvasState& state, const document::Floor& floor,
                          std::optional<std::uint64_t> revision);
  const LayerSplit& last() const { return split_; }
  // The floor went from revision `before` to `after` by writes to elements of the live run
  // alone, which no key covers: a split made at `before` holds at `after`.
  void carry(std::uint64_t before, std::uint64_t after);

private:
  void split_floor(const CanvasState& state, const document::Floor& floor);
  void split_selection(const CanvasState& state);

  LayerSplit split_;
  // Per visible element: its key without the selection (when keyed), and its bit in the quick
  // selection filter (once a selection needed it).
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint16_t> id_bits_;
  bool id_bits_made_ = false;
  // The elements whose keys went stale through a carried write: [begin, end).
  std::size_t stale_begin_ = SIZE_MAX;
  std::size_t stale_end_ = 0;
  // What the parts were made from.
  const document::Floor* floor_ = nullptr;
  std::optional<std::uint64_t> revision_;
  bool keyed_ = false;
  std::optional<std::unordered_set<std::string>> selection_;
  bool live_ = false;
};

// A 64-bit key built word by word: quick, and sensitive to every bit of what is added.
class KeyHasher {
public:
  void add(std::uint64_t v) {
    h_ = (h_ ^ v) * 0x9E3779B97F4A7C15ull;
    h_ ^= h_ >> 29;
  }
  void add(float v) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
  void add(Vec2 v) {
    add((static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v.x)) << 32) |
        std::bit_cast<std::uint32_t>(v.y));
  }
  void add(std::string_view s);
  std::uint64_t value() const { return h_; }

private:
  std::uint64_t h_ = 0x6A09E667F3BCC909ull;
};

} // namespace plantora::ui
