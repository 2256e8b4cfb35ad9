/*
 * Writes pretty-printed JSON straight into out_. Each call reserves a worst-case byte count,
 * writes through a raw pointer, and then trims the string to what was written. has_members_ keeps
 * one flag per open container, and after_key_ marks a key that was just written. Together they
 * decide whether a value is preceded by nothing, or by an optional comma, a line feed and an
 * indent. Strings are escaped eight plain bytes at a time where possible.
 */
#include "json/writer.hpp"

#include "json/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace plantora::json {

namespace {

constexpr bool needs_escape(unsigned char c) {
  return c < 0x20 || c == '"' || c == '\\';
}

// Whether none of eight bytes needs an escape: no control character, quotation mark or backslash.
bool plain_word(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  // has_zero is nonzero exactly when some byte of v is zero, because only a zero byte both borrows
  // into its high bit and has that bit clear in ~v. XOR with a repeated '"' or '\\' turns each
  // matching byte into zero.
  const auto has_zero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
  // Subtracting 0x20 from every byte sets the high bit of bytes below 0x20, and ~w clears that bit
  // again for bytes of 0x80 and up. The result is therefore nonzero exactly when some byte is a
  // control character.
  const std::uint64_t below_space = (w - ones * 0x20) & ~w & highs;
  return (below_space | has_zero(w ^ (ones * '"')) | has_zero(w ^ (ones * '\\'))) == 0;
}

// Room the escaped form of `s` can take: short texts are bounded at six bytes a byte, long ones
// are counted so a megabyte name does not reserve six.
std::size_t escaped_bound(std::string_view s) {
  if (s.size() <= 1024)
    return 6 * s.size();
  std::size_t n = s.size();
  for (const char c : s)
    if (needs_escape(static_cast<unsigned char>(c)))
      n += 5;
  return n;
}

char* write_escaped(char* p, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  const char* in = s.data();
  const char* end = in + s.size();
  std::uint64_t w = 0;
  for (; end - in >= 8; in += 8, p += 8) {
    std::memcpy(&w, in, 8);
    if (!plain_word(w))
      break;
    std::memcpy(p, in, 8);
  }
  // This is reached only when the word loop ran to its end with one to seven bytes left. If the
  // last word fails the test, those bytes are escaped one by one below.
  if (in != end && end - in < 8 && s.size() >= 8) {
    // A short rest: the text's last eight bytes, overlapping what is already copied.
    std::memcpy(&w, end - 8, 8);
    if (plain_word(w)) {
      const std::size_t rest = static_cast<std::size_t>(end - in);
      std::memcpy(p + rest - 8, end - 8, 8);
      return p + rest;
    }
  }
  for (; in < end; ++in) {
    const auto c = static_cast<unsigned char>(*in);
    if (!needs_escape(c)) {
      *p++ = static_cast<char>(c);
      continue;
    }
    *p++ = '\\';
    switch (c) {
    case '"':
      *p++ = '"';
      break;
    case '\\':
      *p++ = '\\';
      break;
    case '\b':
      *p++ = 'b';
      break;
    case '\t':
      *p++ = 't';
      break;
    case '\n':
      *p++ = 'n';
      break;
    case '\f':
      *p++ = 'f';
      break;
    case '\r':
      *p++ = 'r';
      break;
    default:
      std::memcpy(p, "u00", 3);
      p[3] = hex[c >> 4];
      p[4] = hex[c & 15];
      p += 5;
    }
  }
  return p;
}

char* write_quoted(char* p, std::string_view s) {
  *p++ = '"';
  p = write_escaped(p, s);
  *p++ = '"';
  return p;
}

// Appends at most `max_bytes` written by `fill(char* at) -> char* end`, without zero-filling.
template <class Fill> void append_with(std::string& out, std::size_t max_bytes, Fill&& fill) {
  const std::size_t old = out.size();
  // The lambda returns the final length, so the string is cut to exactly the bytes fill wrote;
  // fill must never write past max_bytes.
  out.resize_and_overwrite(old + max_bytes, [&](char* base, std::size_t) {
    return static_cast<std::size_t>(fill(base + old) - base);
  });
}

// Indents up to this width are copied in one fixed-size move.
constexpr std::size_t quick_indent = 32;

std::size_t indent_bound(std::size_t level) {
  // One byte for the line feed plus at least 32, because write_newline_indent always copies 32
  // spaces for shallow levels.
  return 1 + std::max(quick_indent, 2 * level);
}

} // namespace

void append_json_string(std::string& out, std::string_view s) {
  append_with(out, escaped_bound(s) + 2, [&](char* p) { return write_quoted(p, s); });
}

std::size_t Writer::prefix_bound() const {
  return 1 + indent_bound(has_members_.size());
}

char* Writer::write_prefix(char* p) {
  if (after_key_) {
    after_key_ = false;
    return p;
  }
  if (has_members_.empty())
    return p;
  // A container's flag becomes 1 at its first member, so every later member gets a leading comma.
  if (has_members_.back())
    *p++ = ',';
  has_members_.back() = 1;
  return write_newline_indent(p, has_members_.size());
}

char* Writer::write_newline_indent(char* p, std::size_t level) {
  static constexpr char spaces[quick_indent + 1] = "                                ";
  *p++ = '\n';
  const std::size_t width = level * 2;
  if (width <= quick_indent)
    std::memcpy(p, spaces, quick_indent); // the bytes past `width` are overwritten or unused
  else
    std::memset(p, ' ', width);
  return p + width;
}

void Writer::key(std::string_view name) {
  append_with(out_, prefix_bound() + escaped_bound(name) + 4, [&](char* p) {
    p = write_quoted(write_prefix(p), name);
    *p++ = ':';
    *p++ = ' ';
    return p;
  });
  // The next value call sees after_key_ and writes no prefix, so the value lands on the key's
  // line.
  after_key_ = true;
}

void Writer::open(char bracket) {
  append_with(out_, prefix_bound() + 1, [&](char* p) {
    p = write_prefix(p);
    *p++ = bracket;
    return p;
  });
  has_members_.push_back(0);
}

void Writer::close(char bracket) {
  // The level is popped before the bracket is written, so the bracket sits at the parent's indent.
  // A container with no members closes on the same line, giving {} or [].
  const bool had_members = has_members_.back() != 0;
  has_members_.pop_back();
  append_with(out_, prefix_bound() + 1, [&](char* p) {
    if (had_members)
      p = write_newline_indent(p, has_members_.size());
    *p++ = bracket;
    return p;
  });
}

void Writer::string(std::string_view s) {
  append_with(out_, prefix_bound() + escaped_bound(s) + 2,
              [&](char* p) { return write_quoted(write_prefix(p), s); });
}

void Writer::f32(float value) {
  append_with(out_, prefix_bound() + F32_JSON_MAX,
              [&](char* p) { return write_f32_json(write_prefix(p), value); });
}

void Writer::unsigned_int(std::uint64_t value) {
  append_with(out_, prefix_bound() + 20, [&](char* p) {
    p = write_prefix(p);
    return std::to_chars(p, p + 20, value).ptr;
  });
}

void Writer::boolean(bool value) {
  append_with(out_, prefix_bound() + 5, [&](char* p) {
    p = write_prefix(p);
    const std::string_view word = value ? "true" : "false";
    std::memcpy(p, word.data(), word.size());
    return p + word.size();
  });
}

void Writer::null() {
  append_with(out_, prefix_bound() + 4, [&](char* p) {
    p = write_prefix(p);
    std::memcpy(p, "null", 4);
    return p + 4;
  });
}

void Writer::flat_object(std::span<const FlatMember> members) {
  using Kind = FlatMember::Kind;
  const std::size_t level = has_members_.size() + 1;
  // This covers the prefix, the opening brace, the closing line feed and indent, and the closing
  // brace. Each member then adds a comma, its own line, the quoted key with ": ", and the longest
  // form of its value.
  std::size_t bound = prefix_bound() + 1 + indent_bound(level - 1) + 1;
  for (const FlatMember& m : members) {
    bound += 1 + indent_bound(level) + escaped_bound(m.key) + 4;
    switch (m.kind) {
    case Kind::String:
      bound += escaped_bound(m.text) + 2;
      break;
    case Kind::F32:
      bound += F32_JSON_MAX;
      break;
    case Kind::Unsigned:
      bound += 20;
      break;
    case Kind::EmptyObject:
      bound += 2;
      break;
    }
  }
  append_with(out_, bound, [&](char* p) {
    p = write_prefix(p);
    *p++ = '{';
    for (std::size_t i = 0; i < members.size(); ++i) {
      const FlatMember& m = members[i];
      if (i > 0)
        *p++ = ',';
      p = write_quoted(write_newline_indent(p, level), m.key);
      *p++ = ':';
      *p++ = ' ';
      switch (m.kind) {
      case Kind::String:
        p = write_quoted(p, m.text);
        break;
      case Kind::F32:
        p = write_f32_json(p, m.f32);
        break;
      case Kind::Unsigned:
        p = std::to_chars(p, p + 20, m.number).ptr;
        break;
      case Kind::EmptyObject:
        *p++ = '{';
        *p++ = '}';
        break;
      }
    }
    if (!members.empty())
      p = write_newline_indent(p, level - 1);
    *p++ = '}';
    return p;
  });
}

} // namespace plantora::json
