#include "ui/json_editor/json_editor_state.hpp"

#include <highwayhash/sip_hash.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace plantora::ui::json_editor {

namespace {

class HashInput {
public:
  explicit HashInput(std::string& buffer) : buf_(buffer) { buf_.clear(); }
  void text_field(std::string_view s) {
    buf_.append(s);
    buf_ += static_cast<char>(0xFF);
  }
  template <typename Int> void little_endian(Int v) {
    auto u = static_cast<std::make_unsigned_t<Int>>(v);
    for (std::size_t i = 0; i < sizeof(Int); ++i, u >>= 8)
      buf_ += static_cast<char>(u & 0xFF);
  }
  std::uint64_t finish() const {
    const highwayhash::SipHash13State::Key key = {0, 0};
    return highwayhash::SipHash13(key, buf_.data(), buf_.size());
  }

private:
  std::string& buf_;
};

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
  // Kept between calls so a large project does not allocate its input every frame.
  thread_local std::string buffer;
  HashInput in(buffer);
  for (const document::Floor& floor : floors) {
    in.text_field(floor.id);
    in.little_endian(static_cast<std::uint64_t>(floor.elements.size()));
    for (const drawing::Element& element : floor.elements) {
      in.text_field(element.id);
      in.text_field(element.name);
      const drawing::BoundingBox box = element.shape.bounding_box();
      in.little_endian(tenths(box.min.x, box.max.x));
      in.little_endian(tenths(box.min.y, box.max.y));
    }
  }
  return in.finish();
}

} // namespace plantora::ui::json_editor
