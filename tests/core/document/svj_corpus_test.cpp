// Replays the archive fuzzing corpus (inputs worth keeping, crashes once found) through the reader.
#include "document/svj.hpp"

#include "support/corpus.hpp"

#include <gtest/gtest.h>

namespace plantora::document::svj {
namespace {

TEST(SvjCorpus, EveryInputIsHandled) {
  int opened = 0;
  testing::for_each_corpus_input("svj", [&](const std::string& bytes) {
    auto project = load_project_from_bytes(bytes);
    if (!project) {
      EXPECT_FALSE(project.error().message.empty());
      return;
    }
    ++opened;
    ASSERT_LT(project->selected_floor_index, project->floors().size());
    // What opened saves and opens again to the same project.
    const auto saved = save_project_to_bytes(*project, util::TestWallClock());
    ASSERT_TRUE(saved) << saved.error().to_string();
    const auto again = load_project_from_bytes(*saved);
    ASSERT_TRUE(again) << again.error().to_string();
    EXPECT_EQ(again->floors(), project->floors());
    EXPECT_EQ(again->config(), project->config());
  });
  EXPECT_GT(opened, 0);
}

} // namespace
} // namespace plantora::document::svj
