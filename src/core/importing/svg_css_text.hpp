#pragma once
// The lexical pieces of CSS that selectors and style sheets are made of: blanks and comments,
// identifiers and strings with their escapes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plantora::importing {

class CssCursor {
public:
  explicit CssCursor(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ >= text_.size(); }
  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  bool consume(char c);
  std::string_view rest() const { return text_.substr(pos_); }
  void skip(std::size_t n) { pos_ = n < text_.size() - pos_ ? pos_ + n : text_.size(); }
  // Skips spaces and comments; true when there was a space among them (a comment alone separates
  // tokens but is no space).
  bool skip_blank();
  void skip_comments();
  // Whether an identifier starts here ("a", "-a", "--a", "_a", "\31 a"; not "1a" or "-1").
  bool at_ident() const;
  // The identifier here, escapes decoded; none when there is no identifier.
  std::optional<std::string> ident();
  // A string in double or single quotes, escapes decoded; none when there is none or it is cut
  // by a line break or the end.
  std::optional<std::string> string();

private:
  bool escape_at(std::size_t at) const;
  void read_escape(std::string& out);

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Where the construct that starts at `open` ('{', '(' or '[') ends, past its closing bracket;
// nested brackets, strings, comments and escapes are stepped over. The text's size when it is
// not closed.
std::size_t css_block_end(std::string_view text, std::size_t open);

// The first of `stops` at or after `from` that is not inside a string, a comment, an escape or a
// bracketed block; the text's size when there is none.
std::size_t css_find(std::string_view text, std::size_t from, std::string_view stops);

// The text with comments taken out (a space in their place), strings and escapes left whole.
std::string css_without_comments(std::string_view text);

} // namespace plantora::importing
