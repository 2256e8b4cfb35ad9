#include "json/value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace plantora::json {
namespace {

// One malformed input with the exact message, line and column it must produce. Together these
// three fields are compared as an `Error`.
struct BadCase {
  std::string text;
  const char* message;
  std::size_t line;
  std::size_t column;
};

// Every malformed-text message with the place where reading stopped.
TEST(Reader, MalformedTextMessagesAndPositions) {
  // The depth cases show the limit counts arrays and objects alike. 129 `[` fail at column 129,
  // and so do 128 `[` followed by `{`. A leading UTF-8 byte-order mark is not skipped: it fails as
  // "expected value" at column 1.
  const BadCase cases[] = {
      {"", "EOF while parsing a value", 1, 0},
      {"  \n ", "EOF while parsing a value", 2, 1},
      {"[", "EOF while parsing a list", 1, 1},
      {"[1", "EOF while parsing a list", 1, 2},
      {"[1,", "EOF while parsing a value", 1, 3},
      {"{", "EOF while parsing an object", 1, 1},
      {"{\"a\"", "EOF while parsing an object", 1, 4},
      {"{\"a\":", "EOF while parsing a value", 1, 5},
      {"{\"a\":1", "EOF while parsing an object", 1, 6},
      {"\"abc", "EOF while parsing a string", 1, 4},
      {"\"ab\\", "EOF while parsing a string", 1, 4},
      {"{\"a\" 1}", "expected `:`", 1, 6},
      {"[1 2]", "expected `,` or `]`", 1, 4},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}`", 1, 8},
      {"nul", "EOF while parsing a value", 1, 3},
      {"nulx", "expected ident", 1, 4},
      {"[tru]", "expected ident", 1, 5},
      {"[,1]", "expected value", 1, 2},
      {"]", "expected value", 1, 1},
      {"\"\\x\"", "invalid escape", 1, 3},
      {"\"\\u12G4\"", "invalid escape", 1, 7},
      {"\"\\u12", "EOF while parsing a string", 1, 5},
      {"01", "invalid number", 1, 2},
      {"-", "EOF while parsing a value", 1, 1},
      {"-a", "invalid number", 1, 2},
      {"1.", "EOF while parsing a value", 1, 2},
      {"[1.]", "invalid number", 1, 4},
      {"1e", "EOF while parsing a value", 1, 2},
      {"1e+", "EOF while parsing a value", 1, 3},
      {"1ex", "invalid number", 1, 3},
      {"[1e400]", "number out of range", 1, 6},
      {"-1e400", "number out of range", 1, 6},
      {"0.00012e400", "number out of range", 1, 11},
      {"\"\\uD800\"", "unexpected end of hex escape", 1, 8},
      {"\"\\uD800\\n\"", "unexpected end of hex escape", 1, 9},
      {"\"\\uD800", "EOF while parsing a string", 1, 7},
      {"\"\\uDC00\"", "lone leading surrogate in hex escape", 1, 7},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape", 1, 13},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
      {"[\"a\nb\"]", "control character (\\u0000-\\u001F) found while parsing a string", 2, 0},
      {"\"\xff\"", "invalid unicode code point", 1, 2},
      {"\"\xc3(\"", "invalid unicode code point", 1, 3},
      {"\"\xed\xa0\x80\"", "invalid unicode code point", 1, 3}, // encoded surrogate
      {"\"\xc0\xaf\"", "invalid unicode code point", 1, 2},     // overlong
      {"\"\xe2\x82", "EOF while parsing a string", 1, 3},
      {"\"\xe2\x82x\"", "invalid unicode code point", 1, 4},
      {"\"\xf4\x90\x80\x80\"", "invalid unicode code point", 1, 3}, // above U+10FFFF
      {"\"\xe2", "EOF while parsing a string", 1, 2},
      {"\"\xff", "invalid unicode code point", 1, 2}, // a bad lead, not a cut sequence
      {"\"\\n\xf0\x9f\x8f", "EOF while parsing a string", 1, 6},
      {"\"\\n\xe0\x80\"", "invalid unicode code point", 1, 5},
      {"\xef\xbb\xbf[]", "expected value", 1, 1},
      {"{1:2}", "key must be a string", 1, 2},
      {"{\"a\":1,2}", "key must be a string", 1, 8},
      {"[1,]", "trailing comma", 1, 4},
      {"{\"a\":1,\n}", "trailing comma", 2, 1},
      {"1 2", "trailing characters", 1, 3},
      {"[]]", "trailing characters", 1, 3},
      {"{\"a\":\n  [1,\n   ]}", "trailing comma", 3, 4},
      {std::string(129, '['), "recursion limit exceeded", 1, 129},
      {std::string(128, '[') + "{", "recursion limit exceeded", 1, 129},
  };
  for (const auto& c : cases) {
    const auto result = parse(c.text);
    ASSERT_FALSE(result.has_value()) << c.text;
    // The whole `Error` is compared, so a right message at a wrong position still fails.
    EXPECT_EQ(result.error(), (Error{c.message, c.line, c.column})) << c.text;
  }
  // `to_string` joins the parts as "<message> at line L column C".
  EXPECT_EQ(parse("[1 2]").error().to_string(), "expected `,` or `]` at line 1 column 4");
}

TEST(Reader, NestingUpToTheLimit) {
  // Exactly 128 nested arrays, the deepest accepted, must parse and close cleanly.
  std::string deep = std::string(128, '[') + std::string(128, ']');
  EXPECT_TRUE(parse(deep).has_value());
  // Far beyond the limit: refused without recursing that deep.
  EXPECT_EQ(parse(std::string(1'000'000, '[')).error().message, "recursion limit exceeded");
  // The second `{` sits where a key must be, so the key error comes first and depth never matters.
  EXPECT_EQ(parse(std::string(500'000, '{')).error().message, "key must be a string");
  std::string objects;
  // Each `{"a":` opens one more object level. With 200 of them, the depth passes 128 before the
  // text runs out, so the limit error wins over EOF.
  for (int i = 0; i < 200; ++i)
    objects += "{\"a\":";
  EXPECT_EQ(parse(objects).error().message, "recursion limit exceeded");
}

TEST(Reader, ValuesAndEscapes) {
  const auto v = parse(R"( {"b": [1, -2.5, 1e2, true, false, null],
                           "a": "x\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00\u0000y", "b": 3} )");
  ASSERT_TRUE(v.has_value()) << v.error().to_string();
  ASSERT_TRUE(v->is_object());
  // The repeated "b" leaves two members, not three.
  EXPECT_EQ(v->as_object().size(), 2u);
  EXPECT_EQ(*v->find("b"), Value(3.0)); // a repeated key keeps the later value
  EXPECT_EQ(v->find("a")->as_string(),
            std::string("x\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80") + '\0' + "y");
  EXPECT_EQ(v->find("c"), nullptr);
  // `find` on a value that is not an object returns nullptr rather than failing.
  EXPECT_EQ(Value(1.0).find("a"), nullptr);

  const auto list = parse("[1, -2.5, 1e2, true, false, null, {}, [], \"\xc3\xa9\"]");
  ASSERT_TRUE(list.has_value());
  const Value::Array expected{Value(1.0),
                              Value(-2.5),
                              Value(100.0),
                              Value(true),
                              Value(false),
                              Value(nullptr),
                              Value(Value::Object{}),
                              Value(Value::Array{}),
                              Value(std::string("\xc3\xa9"))};
  EXPECT_EQ(list->as_array(), expected);
}

// Every number becomes a double, whatever its digits. 18446744073709551615 rounds to 2^64.
// Underflow such as 1e-400 silently gives zero with the sign kept, while 1e400 is an error.
TEST(Reader, NumbersAsDoubles) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"18446744073709551615", 18446744073709551615.0},
      {"18446744073709551616123", 1.8446744073709551616123e22},
      {"-9223372036854775808", -9223372036854775808.0},
      {"1E-2", 0.01},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1000e-330", 0.0},
      {"123.456e-2", 1.23456},
      {"0.1", 0.1},
  };
  for (const auto& c : cases) {
    const auto v = parse(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(v->as_number(), c.value) << c.text;
    // `EXPECT_EQ` treats -0.0 and 0.0 as equal, so the sign bit is checked on its own.
    EXPECT_EQ(std::signbit(v->as_number()), std::signbit(c.value)) << c.text;
  }
}

} // namespace
} // namespace plantora::json
