#pragma once
// Mapping JSON straight onto declared records, without a generic value in between: records in
// object or array form, sequences, string-keyed maps and externally tagged variants.

#include "json/reader.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plantora::json {

struct Field {
  std::string_view name;
  bool required_in_object = true; // may not be missing from the object form
  bool required_in_array = true;  // may not be left off the end of the array form
};

struct RecordSpec {
  std::string_view name; // "struct Point2"
  std::span<const Field> fields;
};

struct VariantSpec {
  std::string_view name; // "Shape"
  std::span<const std::string_view> variants;
};

namespace detail {
bool missing_field(Reader& r, const RecordSpec& layout, std::uint32_t seen);
bool short_array(Reader& r, const RecordSpec& layout, std::size_t index);
bool duplicate_field(Reader& r, std::string_view name);
int find_field(const RecordSpec& layout, std::string_view key);
int find_variant(Reader& r, const VariantSpec& layout, std::string_view name);
} // namespace detail

// Reads one record; read_field(i) reads the value of field i. Unknown keys are skipped, a field
// given twice is an error, missing fields are reported once the object is read.
template <class ReadField>
bool read_record(Reader& r, const RecordSpec& layout, ReadField&& read_field) {
  const int c = r.peek();
  bool first = true;
  if (c == '{') {
    if (!r.begin_object())
      return false;
    std::uint32_t seen = 0;
    for (;;) {
      std::string_view key;
      const Next next = r.next_key(first, key);
      if (next == Next::Error)
        return false;
      if (next == Next::End)
        break;
      const int index = detail::find_field(layout, key);
      if (index < 0) {
        if (!r.colon() || !r.skip_value())
          return false;
        continue;
      }
      const std::uint32_t bit = std::uint32_t{1} << index;
      if (seen & bit)
        return detail::duplicate_field(r, layout.fields[index].name);
      seen |= bit;
      if (!r.colon() || !read_field(static_cast<std::size_t>(index)))
        return false;
    }
    r.end_object();
    return detail::missing_field(r, layout, seen);
  }
  if (c == '[') {
    if (!r.begin_array())
      return false;
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      const Next next = r.next_element(first);
      if (next == Next::Error)
        return false;
      if (next == Next::End) {
        r.end_array();
        return detail::short_array(r, layout, i);
      }
      if (!read_field(i))
        return false;
    }
    return r.end_fixed_array();
  }
  return r.invalid_type(layout.name);
}

// One field of a record of type T together with the reader of its value, so that a table of
// them cannot route a value to the wrong member.
template <class T> struct FieldReader {
  Field field;
  bool (*read)(Reader&, T&);
};

template <class T, std::size_t N> struct RecordReader {
  std::string_view name; // "struct Point2"
  std::array<Field, N> fields;
  std::array<bool (*)(Reader&, T&), N> readers;
  constexpr RecordSpec table() const { return {name, fields}; }
};

// The reader of a record from its fields in their declared order.
template <class T, std::size_t N>
constexpr RecordReader<T, N> record_reader(std::string_view name,
                                           const FieldReader<T> (&entries)[N]) {
  static_assert(N <= 32, "a record has at most 32 fields");
  RecordReader<T, N> out{name, {}, {}};
  for (std::size_t i = 0; i < N; ++i) {
    out.fields[i] = entries[i].field;
    out.readers[i] = entries[i].read;
  }
  return out;
}

// Reads one record into `out`, each field with its own reader.
template <class T, std::size_t N>
bool read_record(Reader& r, const RecordReader<T, N>& layout, T& out) {
  return read_record(r, layout.table(), [&](std::size_t i) { return layout.readers[i](r, out); });
}

// Reads a JSON array; read_item() reads one element.
template <class ReadItem> bool read_sequence(Reader& r, ReadItem&& read_item) {
  if (r.peek() != '[')
    return r.invalid_type("a sequence");
  if (!r.begin_array())
    return false;
  bool first = true;
  for (;;) {
    const Next next = r.next_element(first);
    if (next == Next::Error)
      return false;
    if (next == Next::End)
      return r.end_array();
    if (!read_item())
      return false;
  }
}

// Reads a JSON object as a map; read_entry(std::string&& key) reads the value of one entry.
template <class ReadEntry> bool read_map(Reader& r, ReadEntry&& read_entry) {
  if (r.peek() != '{')
    return r.invalid_type("a map");
  if (!r.begin_object())
    return false;
  bool first = true;
  for (;;) {
    std::string_view key_view;
    const Next next = r.next_key(first, key_view);
    if (next == Next::Error)
      return false;
    if (next == Next::End)
      return r.end_object();
    std::string key(key_view);
    if (!r.colon() || !read_entry(std::move(key)))
      return false;
  }
}

// Reads an externally tagged variant: {"Name": content} or the bare string "Name".
// read_variant(index, bare) reads the content (bare: given as a string, without content).
template <class ReadVariant>
bool read_variant(Reader& r, const VariantSpec& layout, ReadVariant&& read_variant) {
  const int c = r.peek();
  std::string_view name;
  if (c == '"') {
    if (!r.read_string(name))
      return false;
    const int index = detail::find_variant(r, layout, name);
    return index >= 0 && read_variant(static_cast<std::size_t>(index), true);
  }
  if (c != '{')
    return r.invalid_type(std::string("enum ") + std::string(layout.name));
  if (!r.begin_object())
    return false;
  const int k = r.peek();
  if (k == '}')
    return r.fail_peek("expected variant identifier");
  bool first = true;
  if (r.next_key(first, name) == Next::Error)
    return false;
  const int index = detail::find_variant(r, layout, name);
  if (index < 0 || !r.colon() || !read_variant(static_cast<std::size_t>(index), false))
    return false;
  const int after = r.peek();
  if (after == '}')
    return r.end_object();
  if (after == ',')
    return r.fail_peek("invalid value: map, expected map with a single key");
  return r.fail_peek(after < 0 ? "EOF while parsing an object" : "expected `,` or `}`");
}

// "invalid type: unit variant, expected {kind} {enum}::{variant}" for a bare variant name whose
// variant carries content.
bool unit_variant_error(Reader& r, std::string_view kind, const VariantSpec& layout,
                        std::size_t index);

} // namespace plantora::json
