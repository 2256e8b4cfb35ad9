// Replays the fuzzing corpus (inputs worth keeping, crashes once found) through every reader.
#include "document/config.hpp"
#include "document/floors_json.hpp"
#include "json/value.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace plantora::json {
namespace {

TEST(JsonCorpus, EveryInputIsHandled) {
  const std::filesystem::path dir = PLANTORA_TEST_DIR "/corpus/json";
  // A missing corpus fails rather than skips, so the replay cannot pass empty.
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    const auto value = parse(text);
    // A refused input must still carry a message.
    if (!value) {
      EXPECT_FALSE(value.error().message.empty());
    }
    // Every reader gets the raw text, whether or not the generic parse accepted it.
    const auto floors = document::parse_floors_json(text);
    if (floors) {
      // What was read writes a text that reads back to the same text.
      const std::string written = document::floors_to_json(*floors);
      const auto again = document::parse_floors_json(written);
      ASSERT_TRUE(again.has_value()) << again.error().to_string();
      // The written texts are compared, so a second write must repeat the first exactly.
      EXPECT_EQ(document::floors_to_json(*again), written);
    }
    const auto config = document::FloorPlanConfig::from_json(text);
    if (config) {
      const auto again = document::FloorPlanConfig::from_json(*config->to_json_pretty());
      ASSERT_TRUE(again.has_value()) << again.error().to_string();
      // The configuration must survive its pretty-printed form with an equal value.
      EXPECT_EQ(*again, *config);
    }
  }
  EXPECT_GT(files, 0);
}

} // namespace
} // namespace plantora::json
