/*
 * Tests the logging sink. install_logging_to routes records through a parsed filter into a given
 * stream, and the log_* calls write one line per record with a timestamp, level and target.
 * Installing again replaces the filter for every target. TearDown reinstalls the unset filter
 * without colour, so no later test writes into this fixture's stream, which is destroyed with the
 * fixture.
 */
#include "util/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace plantora::util {
namespace {

class LogTest : public ::testing::Test {
protected:
  void TearDown() override { install_logging(parse_log_filter(std::nullopt), LogColour::Never); }
  std::ostringstream out;
};

TEST_F(LogTest, WritesOneLinePerRecordWithTimeLevelAndTarget) {
  install_logging_to(parse_log_filter("info"), out);
  log_error("plantora::app", "Failed to save project: I/O error: disk full");
  log_info("plantora::ui::canvas", "loaded");
  std::istringstream lines(out.str());
  std::string first, second, rest;
  ASSERT_TRUE(std::getline(lines, first));
  ASSERT_TRUE(std::getline(lines, second));
  // Two records give exactly two lines, so each record ends in a newline and none is split.
  EXPECT_FALSE(std::getline(lines, rest));
  // Each line starts with a bracketed UTC timestamp to the second, then the level in capitals and
  // the target, and the message follows the closing bracket.
  EXPECT_THAT(first, ::testing::MatchesRegex(
                         R"(\[[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z ERROR [a-z:_]+\] .*)"));
  EXPECT_TRUE(first.ends_with(" ERROR plantora::app] Failed to save project: I/O error: disk full"))
      << first;
  EXPECT_TRUE(second.ends_with(" INFO plantora::ui::canvas] loaded")) << second;
}

TEST_F(LogTest, WithoutFilterOnlyErrorsAreWritten) {
  install_logging_to(parse_log_filter(std::nullopt), out);
  log_info("plantora::app", "Auto-saved");
  log_warn("plantora::app", "careful");
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(log_enabled("plantora::app", LogLevel::Info));
  EXPECT_TRUE(log_enabled("plantora::app", LogLevel::Error));
  log_error("plantora::app", "Failed");
  EXPECT_NE(out.str().find("ERROR plantora::app] Failed"), std::string::npos);
}

TEST_F(LogTest, ReinstallingAppliesTheNewFilterToExistingTargets) {
  install_logging_to(parse_log_filter("plantora::ui=debug"), out);
  log_debug("plantora::ui::canvas", "one");
  // "plantora::ui=debug" sets no global level, so plantora::app writes nothing, not even errors.
  log_error("plantora::app", "hidden");
  // After reinstalling with "off", even an error for a target that logged before is dropped.
  install_logging_to(parse_log_filter("off"), out);
  log_error("plantora::ui::canvas", "two");
  const auto text = out.str();
  EXPECT_NE(text.find("DEBUG plantora::ui::canvas] one"), std::string::npos);
  EXPECT_EQ(text.find("hidden"), std::string::npos);
  EXPECT_EQ(text.find("two"), std::string::npos);
}

} // namespace
} // namespace plantora::util
