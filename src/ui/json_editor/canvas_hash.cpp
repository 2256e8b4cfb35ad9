/*
 * Folds each floor's id and element count, and each element's id, name and bounding-box centre,
 * into one SipHash-1-3 value.
 */
#include "ui/json_editor/json_editor_state.hpp"

#include "document/change_detector.hpp"
#include "util/hash_feed.hpp"
#include "util/siphash.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace plantora::ui::json_editor {

std::uint64_t JsonEditorState::compute_canvas_hash(const std::vector<document::Floor>& floors) {
  util::SipHasher13 h;
  {
    util::HashFeed feed(h);
    for (const document::Floor& floor : floors) {
      feed.text(floor.id);
      // The count goes in before a floor's elements, so moving an element to the next floor
      // changes what is fed even when the ids in order stay the same.
      feed.number(static_cast<std::uint64_t>(floor.elements.size()));
      for (const drawing::Element& element : floor.elements) {
        const drawing::BoundingBox box = element.shape.bounding_box();
        feed.text(element.id);
        feed.text(element.name);
        // Centres go in as tenths truncated to 32 bits, so a move that leaves centre_tenths
        // unchanged leaves the hash unchanged.
        feed.number(static_cast<std::uint32_t>(document::centre_tenths(box.min.x, box.max.x)));
        feed.number(static_cast<std::uint32_t>(document::centre_tenths(box.min.y, box.max.y)));
      }
    }
  }
  return h.finish();
}

} // namespace plantora::ui::json_editor
