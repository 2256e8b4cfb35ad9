// The public conformance suite: y_ files must be accepted, n_ files refused, i_ files may go
// either way but must be handled.
#include "json/value.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace plantora::json {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(JsonConformance, AcceptsYRefusesN) {
  const std::filesystem::path dir = PLANTORA_SHARED_DIR "/conformance/json";
  if (!std::filesystem::is_directory(dir))
    GTEST_SKIP() << "no conformance suite at " << dir;
  int y = 0, n = 0, i = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json")
      continue;
    const auto result = parse(read_file(entry.path()));
    if (name.starts_with("y_")) {
      ++y;
      EXPECT_TRUE(result.has_value()) << name << ": " << result.error().to_string();
    } else if (name.starts_with("n_")) {
      ++n;
      EXPECT_FALSE(result.has_value()) << name;
    } else {
      ++i;
    }
  }
  EXPECT_GT(y, 0);
  EXPECT_GT(n, 0);
  RecordProperty("files", y + n + i);
}

} // namespace
} // namespace plantora::json
