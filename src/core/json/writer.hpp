#pragma once
// The one JSON writer: pretty-printed with two spaces per level, a member per line, empty
// containers as {} and [], no line break after the last bracket.

#include "util/text_sink.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plantora::json {

// A member of an object whose values are all scalars or empty objects, written in one go.
struct FlatMember {
  enum class Kind : std::uint8_t { String, F32, Unsigned, EmptyObject };
  std::string_view key;
  Kind kind = Kind::EmptyObject;
  std::string_view text;
  float f32 = 0.0f;
  std::uint64_t number = 0;

  static FlatMember string(std::string_view key, std::string_view value) {
    return {key, Kind::String, value, 0.0f, 0};
  }
  static FlatMember real(std::string_view key, float value) {
    return {key, Kind::F32, {}, value, 0};
  }
  static FlatMember unsigned_int(std::string_view key, std::uint64_t value) {
    return {key, Kind::Unsigned, {}, 0.0f, value};
  }
  static FlatMember empty_object(std::string_view key) {
    return {key, Kind::EmptyObject, {}, 0.0f, 0};
  }
};

class Writer {
public:
  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  // The key of the next member of the current object.
  void key(std::string_view name);

  void string(std::string_view s);
  void f32(float value); // null when not finite
  void unsigned_int(std::uint64_t value);
  void boolean(bool value);
  void null();
  // An object of these members, laid out as the calls one by one would lay it out.
  void flat_object(std::span<const FlatMember> members);

  // Writes as if `depth` containers, none with members yet, were open: a piece of a larger text
  // that someone else puts together.
  void start_nested(std::size_t depth) {
    out_.clear();
    has_members_.assign(depth, 0);
    after_key_ = false;
  }

  // Room for a text of about `bytes`, so large documents grow without copying.
  void reserve(std::size_t bytes) { out_.reserve(bytes); }

  // Hands the text written since the last drain to `sink` once it holds `at_least` bytes, so a
  // long document streams out; false when the sink wants no more.
  bool drain(const util::TextSink& sink, std::size_t at_least = 0) {
    if (out_.size() < at_least || out_.empty())
      return true;
    const bool more = sink(out_);
    out_.clear();
    return more;
  }

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

private:
  // What comes before a value: nothing after a key, else a comma, line feed and indent.
  std::size_t prefix_bound() const;
  char* write_prefix(char* p);
  static char* write_newline_indent(char* p, std::size_t level);
  void open(char bracket);
  void close(char bracket);

  std::string out_;
  std::vector<char> has_members_; // one per open container; char, not the packed bool vector
  bool after_key_ = false;
};

// `s` as a JSON string: quotation mark, backslash and control characters escaped, the rest as is.
void append_json_string(std::string& out, std::string_view s);

} // namespace plantora::json
