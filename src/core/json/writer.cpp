#include "json/writer.hpp"

#include "json/number_text.hpp"

#include <charconv>

namespace plantora::json {

void append_json_string(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\')
      continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

void Writer::newline_indent(std::size_t level) {
  // One append for the line feed and the usual shallow indents.
  static constexpr std::string_view feed = "\n                ";
  const std::size_t width = level * 2;
  if (width < feed.size()) {
    out_.append(feed.data(), width + 1);
  } else {
    out_ += '\n';
    out_.append(width, ' ');
  }
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_members_.empty())
    return;
  if (has_members_.back())
    out_ += ',';
  has_members_.back() = 1;
  newline_indent(has_members_.size());
}

void Writer::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_ += ": ";
  after_key_ = true;
}

void Writer::open(char bracket) {
  before_value();
  out_ += bracket;
  has_members_.push_back(0);
}

void Writer::close(char bracket) {
  const bool had_members = has_members_.back() != 0;
  has_members_.pop_back();
  if (had_members)
    newline_indent(has_members_.size());
  out_ += bracket;
}

void Writer::string(std::string_view s) {
  before_value();
  append_json_string(out_, s);
}

void Writer::f32(float value) {
  before_value();
  append_f32_json(out_, value);
}

void Writer::unsigned_int(std::uint64_t value) {
  before_value();
  char buf[24];
  out_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void Writer::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void Writer::null() {
  before_value();
  out_ += "null";
}

} // namespace plantora::json
