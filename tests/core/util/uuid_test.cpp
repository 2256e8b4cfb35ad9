/*
 * Checks both UUID sources: the system one gives two different version-4 texts, and the sequence
 * one gives fixed texts counting up from 1 and reports how many it has issued.
 */
#include "util/uuid.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


namespace plantora::util {
namespace {

// Lower-case hex in 8-4-4-4-12 groups, with version digit 4 and a variant digit of 8, 9, a or b.
constexpr const char* kV4 = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

TEST(Uuid, SystemSourceGivesDistinctV4Texts) {
  SystemUuidSource source;
  const std::string a = source.new_v4();
  const std::string b = source.new_v4();
  EXPECT_THAT(a, ::testing::MatchesRegex(kV4));
  EXPECT_THAT(b, ::testing::MatchesRegex(kV4));
  EXPECT_NE(a, b);
}

TEST(Uuid, SequenceSourceIsPredictable) {
  SequenceUuidSource source;
  EXPECT_EQ(source.new_v4(), "00000000-0000-4000-8000-000000000001");
  const std::string second = source.new_v4();
  EXPECT_EQ(second, "00000000-0000-4000-8000-000000000002");
  EXPECT_THAT(second, ::testing::MatchesRegex(kV4));
  EXPECT_EQ(source.issued(), 2u);
}

} // namespace
} // namespace plantora::util
