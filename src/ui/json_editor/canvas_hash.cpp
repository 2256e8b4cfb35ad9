#include "ui/json_editor/json_editor_state.hpp"

#include "util/siphash.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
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
  // Pieces are gathered into a small buffer: one hasher call per few kilobytes, not per field.
  util::SipHasher13 h;
  std::string chunk;
  chunk.reserve(8192);
  const auto text_field = [&chunk](std::string_view s) {
    chunk.append(s);
    chunk += static_cast<char>(0xFF);
  };
  const auto little_endian = [&chunk](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i, v >>= 8)
      chunk += static_cast<char>(v & 0xFF);
  };
  for (const document::Floor& floor : floors) {
    text_field(floor.id);
    little_endian(floor.elements.size(), 8);
    for (const drawing::Element& element : floor.elements) {
      text_field(element.id);
      text_field(element.name);
      const drawing::BoundingBox box = element.shape.bounding_box();
      little_endian(static_cast<std::uint32_t>(tenths(box.min.x, box.max.x)), 4);
      little_endian(static_cast<std::uint32_t>(tenths(box.min.y, box.max.y)), 4);
      if (chunk.size() >= 4096) {
        h.write(chunk);
        chunk.clear();
      }
    }
  }
  h.write(chunk);
  return h.finish();
}

} // namespace plantora::ui::json_editor
