#include "ui/json_editor/json_editor_state.hpp"

#include "util/siphash.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Gathers the hashed bytes in a fixed buffer, so the hasher is called once per few kilobytes;
// texts are fenced by a 0xFF byte, which UTF-8 never holds, numbers are little-endian.
class HashFeed {
public:
  explicit HashFeed(util::SipHasher13& hasher) : hasher_(hasher) {}
  HashFeed(const HashFeed&) = delete;
  HashFeed& operator=(const HashFeed&) = delete;
  ~HashFeed() { flush(); }

  void text(std::string_view s) {
    if (s.size() >= kSize - used_) {
      flush();
      if (s.size() >= kSize) {
        hasher_.write(s);
        s = {};
      }
    }
    put(s);
    buf_[used_++] = static_cast<char>(0xFF);
  }
  void u32(std::uint32_t v) { number(v); }
  void u64(std::uint64_t v) { number(v); }

  // One element's id, name and centre; most fit the free room in one go.
  void element(std::string_view id, std::string_view name, std::uint32_t x, std::uint32_t y) {
    if (id.size() + name.size() + 10 > kSize - used_) {
      text(id);
      text(name);
      u32(x);
      u32(y);
      return;
    }
    put(id);
    buf_[used_++] = static_cast<char>(0xFF);
    put(name);
    buf_[used_++] = static_cast<char>(0xFF);
    store(x);
    store(y);
  }

private:
  static constexpr std::size_t kSize = 8192;

  void put(std::string_view s) {
    if (!s.empty())
      std::memcpy(buf_ + used_, s.data(), s.size());
    used_ += s.size();
  }
  template <class T> void number(T v) {
    if (sizeof v > kSize - used_)
      flush();
    store(v);
  }
  template <class T> void store(T v) {
    if constexpr (std::endian::native == std::endian::big)
      v = std::byteswap(v);
    std::memcpy(buf_ + used_, &v, sizeof v);
    used_ += sizeof v;
  }
  void flush() {
    hasher_.write(std::string_view(buf_, used_));
    used_ = 0;
  }

  util::SipHasher13& hasher_;
  char buf_[kSize];
  std::size_t used_ = 0;
};

} // namespace

std::uint64_t JsonEditorState::compute_canvas_hash(const std::vector<document::Floor>& floors) {
  util::SipHasher13 h;
  {
    HashFeed feed(h);
    for (const document::Floor& floor : floors) {
      feed.text(floor.id);
      feed.u64(floor.elements.size());
      for (const drawing::Element& element : floor.elements) {
        const drawing::BoundingBox box = element.shape.bounding_box();
        feed.element(element.id, element.name,
                     static_cast<std::uint32_t>(tenths(box.min.x, box.max.x)),
                     static_cast<std::uint32_t>(tenths(box.min.y, box.max.y)));
      }
    }
  }
  return h.finish();
}

} // namespace plantora::ui::json_editor
