#include "ui/canvas/layer_split.hpp"

#include "ui/canvas/canvas_state.hpp"
#include "util/word_key.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_set>

namespace plantora::ui {
namespace {

std::uint64_t rgba(const std::optional<drawing::Color>& c) {
  return c ? std::uint64_t{c->r} << 24 | std::uint64_t{c->g} << 16 | std::uint64_t{c->b} << 8 | c->a
           : 0u;
}

void add_point(util::WordKey& k, drawing::Point2 p) {
  k.add(p.x, p.y);
}

} // namespace

void KeyHasher::add(std::string_view s) {
  add(static_cast<std::uint64_t>(s.size()));
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, 8);
    add(w);
  }
  if (i == s.size()) {
    return;
  }
  std::uint64_t w = 0;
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

std::uint64_t element_key(const drawing::Element& e, bool selected) {
  // Everything painting reads; the id only through the selection.
  util::WordKey k;
  // Packed in whole words: fewer words, the same values.
  k.add(static_cast<std::uint64_t>(e.shape.kind.index()) | (selected ? 0x100u : 0u) |
        (e.style.fill ? 0x200u : 0u) | (e.style.stroke ? 0x400u : 0u));
  k.add(rgba(e.style.fill) << 32 | rgba(e.style.stroke));
  k.add(e.style.stroke_width, e.rotation);
  k.add(e.name);
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, drawing::Rect>) {
          k.add(s.x, s.y);
          k.add(s.width, s.height);
        } else if constexpr (std::is_same_v<T, drawing::Polygon>) {
          k.add(static_cast<std::uint64_t>(s.points.size()));
          for (drawing::Point2 p : s.points) {
            add_point(k, p);
          }
        } else if constexpr (std::is_same_v<T, drawing::Line>) {
          add_point(k, s.start);
          add_point(k, s.end);
        } else {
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
      const std::uint64_t b = bit(id);
      bits_[b >> 6] |= std::uint64_t{1} << (b & 63);
    }
  }
  bool may_contain(std::string_view id) const {
    const std::uint64_t b = bit(id);
    return (bits_[b >> 6] >> (b & 63)) & 1;
  }

private:
  static constexpr std::size_t WORDS = 1024;
  static std::uint64_t bit(std::string_view id) {
    util::WordKey k;
    k.add(id);
    return k.value() >> 48;
  }
  std::vector<std::uint64_t> bits_;
};

} // namespace

LayerSplit split_layers(const CanvasState& state, const document::Floor& floor) {
  LayerSplit split;
  split_layers(state, floor, split);
  return split;
}

void split_layers(const CanvasState& state, const document::Floor& floor, LayerSplit& split) {
  split.visible.clear();
  split.selected.clear();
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
  const std::size_t n = split.visible.size();
  std::size_t first = n, last = 0;
  const bool live = state.drag_mode == DragMode::Moving || state.drag_mode == DragMode::Resizing ||
                    state.drag_mode == DragMode::Rotating;
  if (!state.selected_ids.empty()) {
    const SelectionFilter filter(state.selected_ids);
    split.selected.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& id = split.visible[i]->id;
      if (filter.may_contain(id) && state.selected_ids.contains(id)) {
        split.selected[i] = 1;
        if (live) {
          first = std::min(first, i);
          last = i;
        }
      }
    }
  }
  auto is_selected = [&](std::size_t i) { return !split.selected.empty() && split.selected[i]; };
  split.live_begin = first;
  split.live_end = first < n ? last + 1 : n;
  split.below = split.above = 0;
  if (state.layers == nullptr) {
    return; // painted directly: no keys needed
  }
  // Each element's key on its own, so that the elements' chains overlap, then one fold.
  KeyHasher below, above;
  for (std::size_t i = 0; i < split.live_begin; ++i) {
    below.add(element_key(*split.visible[i], is_selected(i)));
  }
  for (std::size_t i = split.live_end; i < n; ++i) {
    above.add(element_key(*split.visible[i], is_selected(i)));
  }
  below.add(static_cast<std::uint64_t>(split.live_begin));
  above.add(static_cast<std::uint64_t>(n - split.live_end));
  split.below = below.value();
  split.above = above.value();
}

} // namespace plantora::ui
