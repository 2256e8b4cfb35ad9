/*
 * Tests `Writer`, which builds JSON text from a sequence of calls: begin and end for containers,
 * `key` before each member value, and `text()` for the result. The layout indents two spaces per
 * level, puts one member or element per line, writes `"key": value`, and keeps empty containers as
 * `[]` and `{}`. Further tests cover `append_json_string` escaping and check that `flat_object`
 * produces the same text as the matching member calls.
 */
#include "json/writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace plantora::json {
namespace {

TEST(Writer, PrettyLayout) {
  Writer w;
  w.begin_object();
  w.key("a");
  // The largest u64 must print in full, digit for digit, not through a float.
  w.unsigned_int(18446744073709551615u);
  w.key("empty_list");
  w.begin_array();
  w.end_array();
  w.key("empty_map");
  w.begin_object();
  w.end_object();
  w.key("list");
  w.begin_array();
  w.boolean(true);
  w.null();
  w.begin_object();
  w.key("f");
  w.f32(0.5f);
  w.key("n");
  // A NaN float is written as null.
  w.f32(NAN);
  w.end_object();
  w.begin_array();
  w.string("x");
  w.end_array();
  w.end_array();
  w.end_object();
  // The expected text ends at the closing brace with no newline after it.
  EXPECT_EQ(w.text(), "{\n"
                      "  \"a\": 18446744073709551615,\n"
                      "  \"empty_list\": [],\n"
                      "  \"empty_map\": {},\n"
                      "  \"list\": [\n"
                      "    true,\n"
                      "    null,\n"
                      "    {\n"
                      "      \"f\": 0.5,\n"
                      "      \"n\": null\n"
                      "    },\n"
                      "    [\n"
                      "      \"x\"\n"
                      "    ]\n"
                      "  ]\n"
                      "}");
}

TEST(Writer, TopLevelEmptyContainers) {
  Writer a;
  a.begin_array();
  a.end_array();
  EXPECT_EQ(a.text(), "[]");
  Writer o;
  o.begin_object();
  o.end_object();
  EXPECT_EQ(o.text(), "{}");
}

TEST(Writer, StringEscaping) {
  const struct {
    std::string raw;
    const char* written;
  } cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
      {"", "\"\""},
      // Escapes in the last bytes of a longer text, and in its first eight.
      {"room_1234\"", "\"room_1234\\\"\""},
      {"abcdefgh\n", "\"abcdefgh\\n\""},
      {"a\"cdefghijklmnopq", "\"a\\\"cdefghijklmnopq\""},
  };
  for (const auto& c : cases) {
    std::string out;
    // `append_json_string` adds to `out`, so each case starts from an empty string to see only its
    // own output.
    append_json_string(out, c.raw);
    EXPECT_EQ(out, c.written);
  }
}

// A flat object must come out exactly as the member-by-member calls lay it out, at any depth.
TEST(Writer, FlatObjectMatchesMemberCalls) {
  const std::string long_text(3000, 'q');
  // The members include escapes in both a key and a value, a NaN, the u64 maximum, an empty object
  // and a 3000-byte string.
  const FlatMember members[] = {
      FlatMember::string("na\"me", "a\tb"), FlatMember::real("x", 12.5f),
      FlatMember::real("nan", NAN),         FlatMember::unsigned_int("n", 18446744073709551615u),
      FlatMember::empty_object("sensors"),  FlatMember::string("long", long_text),
  };
  // At depth 0 the object is top-level. At depth 1 and 20 it follows a null inside arrays, so the
  // comma and indentation before it must match too.
  for (const int depth : {0, 1, 20}) {
    Writer flat;
    Writer calls;
    for (Writer* w : {&flat, &calls}) {
      for (int i = 0; i < depth; ++i) {
        w->begin_array();
        w->null();
      }
    }
    flat.flat_object(members);
    // An empty member list must give the same `{}` that a bare begin/end produces, here as a
    // second sibling.
    flat.flat_object({});
    calls.begin_object();
    calls.key("na\"me");
    calls.string("a\tb");
    calls.key("x");
    calls.f32(12.5f);
    calls.key("nan");
    calls.f32(NAN);
    calls.key("n");
    calls.unsigned_int(18446744073709551615u);
    calls.key("sensors");
    calls.begin_object();
    calls.end_object();
    calls.key("long");
    calls.string(long_text);
    calls.end_object();
    calls.begin_object();
    calls.end_object();
    for (Writer* w : {&flat, &calls}) {
      for (int i = 0; i < depth; ++i)
        w->end_array();
    }
    EXPECT_EQ(flat.text(), calls.text()) << "depth " << depth;
  }
}

} // namespace
} // namespace plantora::json
