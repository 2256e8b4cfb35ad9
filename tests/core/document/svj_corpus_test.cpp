// Replays the archive fuzzing corpus (inputs worth keeping, crashes once found) through the reader.
#include "document/svj.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace plantora::document::svj {
namespace {

TEST(SvjCorpus, EveryInputIsHandled) {
  const std::filesystem::path dir = PLANTORA_TEST_DIR "/corpus/svj";
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int files = 0;
  int opened = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    auto project = load_project_from_bytes(buf.str());
    if (!project) {
      EXPECT_FALSE(project.error().message.empty());
      continue;
    }
    ++opened;
    ASSERT_LT(project->selected_floor_index, project->floors.size());
    // What opened saves and opens again to the same project.
    const auto saved = save_project_to_bytes(*project, util::TestWallClock());
    ASSERT_TRUE(saved) << saved.error().to_string();
    const auto again = load_project_from_bytes(*saved);
    ASSERT_TRUE(again) << again.error().to_string();
    EXPECT_EQ(again->floors, project->floors);
    EXPECT_EQ(again->config, project->config);
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(opened, 0);
}

} // namespace
} // namespace plantora::document::svj
