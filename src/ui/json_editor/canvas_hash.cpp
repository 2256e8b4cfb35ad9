#include "ui/json_editor/json_editor_state.hpp"

#include "util/siphash.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace plantora::ui::json_editor {

namespace {

// Tenths of a unit toward zero, saturating; NaN counts as 0.
std::int32_t tenths(float min, float max) {
  const float v = (min + max) * 0.5f * 10.0f;
  if (std::isnan(v))
    return 0;
  if (v >= 2147483648.0f)
    return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f)
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

} // namespace

std::uint64_t JsonEditorState::compute_canvas_hash(const std::vector<document::Floor>& floors) {
  util::SipHasher13 h;
  const auto text_field = [&h](std::string_view s) {
    h.write(s);
    h.write_u8(0xFF);
  };
  for (const document::Floor& floor : floors) {
    text_field(floor.id);
    h.write_u64(floor.elements.size());
    for (const drawing::Element& element : floor.elements) {
      text_field(element.id);
      text_field(element.name);
      const drawing::BoundingBox box = element.shape.bounding_box();
      h.write_u32(static_cast<std::uint32_t>(tenths(box.min.x, box.max.x)));
      h.write_u32(static_cast<std::uint32_t>(tenths(box.min.y, box.max.y)));
    }
  }
  return h.finish();
}

} // namespace plantora::ui::json_editor
