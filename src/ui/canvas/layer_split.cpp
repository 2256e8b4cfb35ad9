/*
 * Splits a floor's visible elements into those painted live each frame and those kept in retained
 * layers below and above them. It keys each retained side with 64 bits, so that a layer is painted
 * again only when what it shows changes. element_key hashes each element's style, rotation, name
 * and geometry. split_selection folds those keys, with selected elements inverted and the run
 * bounds added, into the below and above keys. LayerSplitCache keeps the floor part while floor,
 * revision and keyed mode match, and redoes the selection part when the selection or the live drag
 * changes. carry advances the revision after writes confined to the live run and marks that run's
 * keys stale.
 */
#include "ui/canvas/layer_split.hpp"

#include "ui/canvas/canvas_state.hpp"
#include "util/word_key.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_set>

namespace plantora::ui {
namespace {

// The colour is packed as r, g, b, a from high to low bits. An absent colour gives 0, and
// element_key adds separate presence flags so that this case still differs from a colour whose
// channels are all zero.
std::uint64_t rgba(const std::optional<drawing::Color>& c) {
  return c ? std::uint64_t{c->r} << 24 | std::uint64_t{c->g} << 16 | std::uint64_t{c->b} << 8 | c->a
           : 0u;
}

void add_point(util::WordKey& k, drawing::Point2 p) {
  k.add(p.x, p.y);
}

} // namespace

void KeyHasher::add(std::string_view s) {
  // The length goes in first, so two strings where one is a prefix of the other still give
  // different word sequences.
  add(static_cast<std::uint64_t>(s.size()));
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, 8);
    add(w);
  }
  // The length is an exact multiple of eight, so there is no tail.
  if (i == s.size()) {
    return;
  }
  std::uint64_t w = 0;
  // A string of eight or more bytes adds its last eight bytes, which overlap the previous word.
  // Shorter strings are packed byte by byte. Example: a 10-byte string adds its length, then bytes
  // 0..7, then bytes 2..9.
  if (s.size() >= 8) {
    std::memcpy(&w, s.data() + s.size() - 8, 8); // the last eight bytes, overlapping
  } else {
    for (; i < s.size(); ++i) {
      w = (w << 8) | static_cast<unsigned char>(s[i]);
    }
  }
  add(w);
}

namespace {

std::uint64_t element_key(const drawing::Element& e) {
  // Everything painting reads but the selection, which the fold adds; the id only through it.
  util::WordKey k;
  // Packed in whole words: fewer words, the same values.
  k.add(static_cast<std::uint64_t>(e.shape.kind.index()) | (e.style.fill ? 0x200u : 0u) |
        (e.style.stroke ? 0x400u : 0u));
  // The fill goes in the high 32 bits and the stroke in the low 32 bits.
  k.add(rgba(e.style.fill) << 32 | rgba(e.style.stroke));
  k.add(e.style.stroke_width, e.rotation);
  k.add(e.name);
  // The kind index is already in the first word, so equal coordinates on different kinds still
  // give different keys.
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, drawing::Rect>) {
          k.add(s.x, s.y);
          k.add(s.width, s.height);
        } else if constexpr (std::is_same_v<T, drawing::Polygon>) {
          // A count comes before its points, so lists of different lengths cannot run into one
          // another.
          k.add(static_cast<std::uint64_t>(s.points.size()));
          for (drawing::Point2 p : s.points) {
            add_point(k, p);
          }
        } else if constexpr (std::is_same_v<T, drawing::Line>) {
          add_point(k, s.start);
          add_point(k, s.end);
        } else {
          // The remaining kind is keyed by its segments. Each segment's alternative index tags it
          // before its points.
          k.add(static_cast<std::uint64_t>(s.segments.size()));
          for (const drawing::PathSegment& seg : s.segments) {
            k.add(static_cast<std::uint64_t>(seg.index()));
            std::visit(
                [&](const auto& g) {
                  using G = std::decay_t<decltype(g)>;
                  if constexpr (std::is_same_v<G, drawing::MoveTo> ||
                                std::is_same_v<G, drawing::LineTo>) {
                    add_point(k, g.point);
                  } else if constexpr (std::is_same_v<G, drawing::QuadTo>) {
                    add_point(k, g.control);
                    add_point(k, g.end);
                  } else if constexpr (std::is_same_v<G, drawing::CubicTo>) {
                    add_point(k, g.control1);
                    add_point(k, g.control2);
                    add_point(k, g.end);
                  }
                },
                seg);
          }
        }
      },
      e.shape.kind);
  return k.value();
}

// A quick test that an id may be selected, so that only those few go to the set: 64K bits
// keep false hits rare for selections of a few hundred.
class SelectionFilter {
public:
  explicit SelectionFilter(const std::unordered_set<std::string>& ids) {
    bits_.assign(WORDS, 0);
    for (const std::string& id : ids) {
      // b >> 6 picks one of the 1024 words and b & 63 picks the bit within it; a 16-bit value
      // covers exactly 1024 * 64 bits.
      const std::uint16_t b = bit(id);
      bits_[b >> 6] |= std::uint64_t{1} << (b & 63);
    }
  }
  // A false result means the id is surely not selected. A true result still needs the lookup in
  // the set.
  bool may_contain(std::uint16_t b) const { return (bits_[b >> 6] >> (b & 63)) & 1; }
  static std::uint16_t bit(std::string_view id) {
    util::WordKey k;
    k.add(id);
    // The top 16 bits of the id's key choose its filter bit.
    return static_cast<std::uint16_t>(k.value() >> 48);
  }

private:
  static constexpr std::size_t WORDS = 1024;
  std::vector<std::uint64_t> bits_;
};

} // namespace

LayerSplit split_layers(const CanvasState& state, const document::Floor& floor) {
  LayerSplit split;
  split_layers(state, floor, split);
  return split;
}

void split_layers(const CanvasState& state, const document::Floor& floor, LayerSplit& out) {
  LayerSplitCache fresh;
  // A fresh cache given no revision always splits both parts from scratch.
  fresh.split(state, floor, std::nullopt);
  out = fresh.last();
}

const LayerSplit& LayerSplitCache::split(const CanvasState& state, const document::Floor& floor,
                                         std::optional<std::uint64_t> revision) {
  const bool keyed = state.layers != nullptr;
  // A nullopt revision never passes this test, so the floor part is kept only for the same floor
  // object at the same known revision in the same keyed mode.
  const bool floor_holds = revision && revision == revision_ && &floor == floor_ && keyed == keyed_;
  if (!floor_holds) {
    floor_ = &floor;
    revision_ = revision;
    keyed_ = keyed;
    split_floor(state, floor);
  }
  const bool live = keeps_run_live(state.drag_mode);
  // The selection part is redone after a new floor part, on the first call, when the drag starts
  // or stops keeping a live run, or when the selected ids differ from the copy kept in selection_.
  if (!floor_holds || !selection_ || live != live_ || *selection_ != state.selected_ids) {
    selection_ = state.selected_ids;
    live_ = live;
    split_selection(state);
  }
  return split_;
}

void LayerSplitCache::carry(std::uint64_t before, std::uint64_t after) {
  // Only a split made at `before` may move forward. Otherwise the next split at `after` misses the
  // cache and redoes the floor part.
  if (revision_ != before)
    return;
  revision_ = after;
  // The run's keys are stale now; a later split of the selection that keys them remakes them.
  if (split_.live_begin < split_.live_end) {
    // The stale range grows to cover every run carried until a keyed selection split recomputes
    // those keys.
    stale_begin_ = std::min(stale_begin_, split_.live_begin);
    stale_end_ = std::max(stale_end_, split_.live_end);
  }
}

void LayerSplitCache::split_floor(const CanvasState& state, const document::Floor& floor) {
  LayerSplit& split = split_;
  split.visible.clear();
  // Up to eight visible layer ids are kept on the stack. A ninth visible layer makes the code fall
  // back to floor.visible_elements().
  std::uint64_t shown_layers[8];
  std::size_t shown = 0;
  bool many_layers = false;
  for (const drawing::Layer& layer : floor.layers) {
    if (!layer.visible)
      continue;
    if (shown == std::size(shown_layers)) {
      many_layers = true;
      break;
    }
    shown_layers[shown++] = layer.id;
  }
  if (many_layers) {
    split.visible = floor.visible_elements();
  } else {
    split.visible.reserve(floor.elements.size());
    // Floor order is kept, so the live run's indices follow the order of floor.elements.
    for (const drawing::Element& e : floor.elements) {
      if (!e.visible)
        continue;
      for (std::size_t l = 0; l < shown; ++l) {
        if (shown_layers[l] == e.layer_id) {
          split.visible.push_back(&e);
          break;
        }
      }
    }
  }
  // Every key is recomputed, so any stale range from an earlier carry is dropped.
  keys_.clear();
  stale_begin_ = SIZE_MAX;
  stale_end_ = 0;
  if (state.layers != nullptr) {
    keys_.reserve(split.visible.size());
    for (const drawing::Element* e : split.visible)
      keys_.push_back(element_key(*e));
  }
  // The visible list was rebuilt, so the per-element filter bits must be made again before the
  // next selection test.
  id_bits_made_ = false;
}

void LayerSplitCache::split_selection(const CanvasState& state) {
  LayerSplit& split = split_;
  split.selected.clear();
  const std::size_t n = split.visible.size();
  // first = n and last = 0 stand for an empty run. They move only while the drag keeps a live run;
  // otherwise live_begin = live_end = n and everything falls in the layer below. Example: with
  // visible 2 and 5 of 8 selected while live, the run is [2, 6), so unselected 3 and 4 are live
  // too.
  std::size_t first = n, last = 0;
  const bool live = keeps_run_live(state.drag_mode);
  if (!state.selected_ids.empty()) {
    if (!id_bits_made_) {
      // The filter bits are made once per floor split, and only when a selection needs them.
      id_bits_.resize(n);
      for (std::size_t i = 0; i < n; ++i)
        id_bits_[i] = SelectionFilter::bit(split.visible[i]->id);
      id_bits_made_ = true;
    }
    const SelectionFilter filter(state.selected_ids);
    split.selected.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      // The cheap bit test runs first, so the hash-set lookup runs only for likely members.
      if (filter.may_contain(id_bits_[i]) && state.selected_ids.contains(split.visible[i]->id)) {
        split.selected[i] = 1;
        if (live) {
          first = std::min(first, i);
          last = i;
        }
      }
    }
  }
  split.live_begin = first;
  split.live_end = first < n ? last + 1 : n;
  split.below = split.above = 0;
  if (!keyed_)
    return; // painted directly: no keys needed
  // Keys left stale by carry are recomputed here, before they are folded.
  for (std::size_t i = stale_begin_; i < stale_end_; ++i)
    keys_[i] = element_key(*split.visible[i]);
  stale_begin_ = SIZE_MAX;
  stale_end_ = 0;
  // A selected element's key is turned over: its marks and colours are painted too.
  auto key = [&](std::size_t i) {
    return !split.selected.empty() && split.selected[i] ? ~keys_[i] : keys_[i];
  };
  KeyHasher below, above;
  for (std::size_t i = 0; i < split.live_begin; ++i)
    below.add(key(i));
  for (std::size_t i = split.live_end; i < n; ++i)
    above.add(key(i));
  // The run bounds go in after the keys, so an element crossing the run's edge changes both layer
  // keys even when the folded keys alone would match.
  below.add(static_cast<std::uint64_t>(split.live_begin));
  above.add(static_cast<std::uint64_t>(n - split.live_end));
  split.below = below.value();
  split.above = above.value();
}

} // namespace plantora::ui
