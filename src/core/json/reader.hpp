#pragma once
// The one JSON reader: a pull reader over the text that checks the grammar byte by byte, keeps
// the first error with its exact message and position, and offers the typed reads that record
// mappers (json/record.hpp) and the generic value parser build on. Every call returns false once
// an error is stored.

#include "json/error.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plantora::json {

// Deepest nesting of arrays and objects accepted.
inline constexpr std::size_t max_depth = 128;

struct Number {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t u = 0; // Kind::Unsigned
  std::int64_t i = 0;  // Kind::Signed
  std::string_view text;
};

// Outcome of stepping through the members of an array or object.
enum class Next : std::uint8_t { Item, End, Error };

class Reader {
public:
  explicit Reader(std::string_view text) : text_(text) {}

  // --- Grammar ---
  // Skips white space and returns the next byte, or -1 at the end of the text.
  int peek();
  // At '[' / '{': enters the container (depth checked).
  bool begin_array();
  bool begin_object();
  // The next element of an array, consuming the comma; End leaves ']' for end_array.
  Next next_element(bool& first);
  // The next key of an object, consuming the comma; the view lives until the next string read.
  Next next_key(bool& first, std::string_view& key);
  bool colon();
  bool end_array();
  bool end_object();
  // Closes an array that must end here (the array form of a record): ']' or an error.
  bool end_fixed_array();
  // Any one value, well-formed.
  bool skip_value();
  // Only white space may follow the value read.
  bool finish();

  // --- Scalars (the caller has peeked the first byte) ---
  bool read_literal(std::string_view rest); // after the first byte: "ull", "rue", "alse"
  bool read_number(Number& out);            // at '-' or a digit
  bool read_string(std::string_view& out);  // at '"'; the view lives until the next string read
  // The 64-bit float value of a number; "number out of range" beyond the 64-bit range.
  bool number_to_f64(const Number& n, double& out);

  // --- Typed reads: wrong JSON types give "invalid type: {found}, expected {what}" ---
  bool read_string_value(std::string& out);
  bool read_bool_value(bool& out);
  bool read_f32_value(float& out);
  // An integer from 0 to `max`, `what` naming the type in messages ("u8", "u32", "u64").
  bool read_unsigned_value(std::uint64_t& out, std::uint64_t max, std::string_view what);
  // Consumes a null when one comes next; false without error otherwise.
  bool take_null();
  // At a value of the wrong type: reads a scalar to name it, then fails.
  bool invalid_type(std::string_view expected);

  // --- Errors ---
  bool fail(std::string message);      // reading stopped after the last byte consumed
  bool fail_peek(std::string message); // reading stopped on the byte just peeked
  bool failed() const { return failed_; }
  Error error() const;

private:
  bool fail_at(std::string message, std::size_t end);
  bool read_escape();
  bool read_hex4(std::uint32_t& out);
  bool check_utf8(std::size_t& i);
  bool parse_number_text(Number& out);
  std::string describe_number(const Number& n);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  std::string scratch_;
  bool failed_ = false;
  std::string message_;
  std::size_t error_end_ = 0;
};

// How a found value is named in "invalid type" messages: string "a\"b" and so on.
std::string describe_string(std::string_view s);
// The same without the word "string": the text in quotes, with quotes, backslashes and control
// characters escaped.
std::string quoted_for_message(std::string_view s);

} // namespace plantora::json
