/*
 * Hashes, with SipHash-1-3, what each floor's canvas shows: the floor id, its element count, and
 * for each element its id, name and bounding-box centre in the tenths that document::centre_tenths
 * gives.
 */
#include "support/canvas_hash.hpp"

#include "document/change_detector.hpp"
#include "support/hash_feed.hpp"
#include "support/siphash.hpp"

namespace plantora::testing {

std::uint64_t compute_canvas_hash(const std::vector<document::Floor>& floors) {
  SipHasher13 h;
  {
    HashFeed feed(h);
    for (const document::Floor& floor : floors) {
      feed.text(floor.id);
      feed.number(static_cast<std::uint64_t>(floor.elements.size()));
      for (const drawing::Element& element : floor.elements) {
        const drawing::BoundingBox box = element.shape.bounding_box();
        feed.text(element.id);
        feed.text(element.name);
        // The centre is cast to 32 bits, so only its low 32 bits enter the hash.
        feed.number(static_cast<std::uint32_t>(document::centre_tenths(box.min.x, box.max.x)));
        feed.number(static_cast<std::uint32_t>(document::centre_tenths(box.min.y, box.max.y)));
      }
    }
  }
  return h.finish();
}

} // namespace plantora::testing
