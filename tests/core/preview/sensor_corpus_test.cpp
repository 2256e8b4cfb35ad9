// Replays the sensor-response fuzzing corpus: every body gives a value or an error, never both.
#include "preview/body_text.hpp"
#include "preview/connection_test.hpp"
#include "preview/sensor_response.hpp"
#include "util/utf8.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace plantora::preview {
namespace {

TEST(SensorCorpus, EveryBodyIsHandled) {
  const std::filesystem::path dir = PLANTORA_TEST_DIR "/corpus/sensor_response";
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    for (const char* type : {"", "text/plain; charset=latin1", "text/plain; charset=utf-16be"}) {
      const std::string text = decode_body_text(buf.str(), type);
      EXPECT_TRUE(util::is_valid_utf8(text));
      for (const bool ha : {false, true}) {
        const SensorValue v = parse_sensor_response(text, "temperature", "C", ha);
        EXPECT_NE(v.value.has_value(), v.error.has_value());
      }
    }
  }
}

} // namespace
} // namespace plantora::preview

namespace plantora::preview {
namespace {

TEST(ConnectionTestCorpus, EveryResponseGivesOneLine) {
  const std::filesystem::path dir = PLANTORA_TEST_DIR "/corpus/connection_test";
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    const ConnectionTestOutcome outcome = summarise_response(buf.str());
    EXPECT_FALSE(outcome.text.empty());
    EXPECT_TRUE(util::is_valid_utf8(outcome.text));
  }
}

} // namespace
} // namespace plantora::preview
