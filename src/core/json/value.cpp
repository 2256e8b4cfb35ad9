/*
 * Parses JSON text into a Value tree by recursive descent over one Reader. parse_into looks at the
 * next character to pick the kind, builds arrays and objects one element at a time, and converts
 * every number to a double. parse runs it once over the whole text, requires r.finish() to succeed
 * as well, and on any failure returns the Error the reader recorded.
 */
#include "json/value.hpp"

#include "json/reader.hpp"

namespace plantora::json {
namespace {

bool parse_into(Reader& r, Value& out) {
  bool first = true;
  // The first byte decides the kind. A literal's Value is assigned before its spelling is checked,
  // so when false is returned out may hold a value the caller must ignore.
  switch (const int c = r.peek()) {
  case 'n':
    out = Value(nullptr);
    return r.read_literal("null");
  case 't':
    out = Value(true);
    return r.read_literal("true");
  case 'f':
    out = Value(false);
    return r.read_literal("false");
  case '"': {
    std::string_view s;
    if (!r.read_string(s))
      return false;
    out = Value(std::string(s));
    return true;
  }
  case '[': {
    if (!r.begin_array())
      return false;
    Value::Array items;
    for (;;) {
      const Next next = r.next_element(first);
      if (next == Next::Error)
        return false;
      if (next == Next::End)
        break;
      if (!parse_into(r, items.emplace_back()))
        return false;
    }
    r.end_array();
    out = Value(std::move(items));
    return true;
  }
  case '{': {
    if (!r.begin_object())
      return false;
    Value::Object members;
    for (;;) {
      std::string_view key_view;
      const Next next = r.next_key(first, key_view);
      if (next == Next::Error)
        return false;
      if (next == Next::End)
        break;
      std::string key(key_view);
      Value member;
      if (!r.colon() || !parse_into(r, member))
        return false;
      members.insert_or_assign(std::move(key), std::move(member)); // a repeated key: the later wins
    }
    r.end_object();
    out = Value(std::move(members));
    return true;
  }
  default:
    // A token starting with a minus sign or a digit is read as a number and must then convert to a
    // double through number_to_f64. Any other byte, or the end of input (c < 0), fails.
    if (c == '-' || (c >= '0' && c <= '9')) {
      Number n;
      double d = 0.0;
      if (!r.read_number(n) || !r.number_to_f64(n, d))
        return false;
      out = Value(d);
      return true;
    }
    return r.fail_peek(c < 0 ? "EOF while parsing a value" : "expected value");
  }
}

} // namespace

const Value* Value::find(std::string_view key) const {
  const auto* members = std::get_if<Object>(&v_);
  if (members == nullptr)
    return nullptr;
  // Object uses std::less<>, so the string_view key is compared without building a std::string.
  const auto it = members->find(key);
  return it == members->end() ? nullptr : &it->second;
}

std::expected<Value, Error> parse(std::string_view text) {
  Reader r(text);
  Value v;
  if (!parse_into(r, v) || !r.finish())
    return std::unexpected(r.error());
  return v;
}

} // namespace plantora::json
