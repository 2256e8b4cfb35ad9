// Replays the sensor-response and connection-test fuzzing corpora: every body gives a value or
// an error, never both, and every response one line of outcome.
#include "preview/body_text.hpp"
#include "preview/connection_test.hpp"
#include "preview/sensor_response.hpp"
#include "util/utf8.hpp"

#include "support/corpus.hpp"

#include <gtest/gtest.h>

namespace plantora::preview {
namespace {

TEST(SensorCorpus, EveryBodyIsHandled) {
  testing::for_each_corpus_input("sensor_response", [](const std::string& bytes) {
    for (const char* type : {"", "text/plain; charset=latin1", "text/plain; charset=utf-16be"}) {
      const std::string text = decode_body_text(bytes, type);
      EXPECT_TRUE(util::is_valid_utf8(text));
      for (const bool ha : {false, true}) {
        const SensorValue v = parse_sensor_response(text, "temperature", "C", ha);
        EXPECT_NE(v.value.has_value(), v.error.has_value());
      }
    }
  });
}

TEST(ConnectionTestCorpus, EveryResponseGivesOneLine) {
  testing::for_each_corpus_input("connection_test", [](const std::string& response) {
    const ConnectionTestOutcome outcome = summarise_response(response);
    EXPECT_FALSE(outcome.text.empty());
    EXPECT_TRUE(util::is_valid_utf8(outcome.text));
  });
}

} // namespace
} // namespace plantora::preview
