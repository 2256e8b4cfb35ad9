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
  w.f32(NAN);
  w.end_object();
  w.begin_array();
  w.string("x");
  w.end_array();
  w.end_array();
  w.end_object();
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
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_string(out, c.raw);
    EXPECT_EQ(out, c.written);
  }
}

} // namespace
} // namespace plantora::json
