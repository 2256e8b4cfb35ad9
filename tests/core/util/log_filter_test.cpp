#include "util/log_filter.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace plantora::util {
namespace {

using L = LogLevel;

struct LevelCase {
  std::optional<std::string_view> filter;
  std::string_view target;
  LogLevel expected;
};

TEST(LogFilter, LevelForTarget) {
  const LevelCase cases[] = {
      // Unset, empty or without a valid directive: errors only.
      {std::nullopt, "plantora::app", L::Error},
      {"", "plantora::app", L::Error},
      {" , ,", "plantora::app", L::Error},
      {"plantora::app=loud", "plantora::app", L::Error},
      // A bare level is global, in any case.
      {"info", "plantora::app", L::Info},
      {"TRACE", "anything", L::Trace},
      {"Off", "plantora::app", L::Off},
      {"warn,debug", "plantora::app", L::Debug},
      // Set without a global level: unmatched targets write nothing.
      {"plantora::ui=info", "plantora::app", L::Off},
      // A target covers the targets below it, on "::" boundaries only.
      {"plantora::ui=info", "plantora::ui", L::Info},
      {"plantora::ui=info", "plantora::ui::canvas", L::Info},
      {"plantora::ui=info", "plantora::uix", L::Off},
      {"plantora::ui=info", "plantora", L::Off},
      // The longest matching target wins, whatever the order.
      {"plantora::ui::canvas=trace,plantora=warn", "plantora::ui::canvas::tools", L::Trace},
      {"plantora=warn,plantora::ui::canvas=trace", "plantora::ui::json_editor", L::Warn},
      {"error,plantora::ui=info", "plantora::app", L::Error},
      {"error,plantora::ui=off", "plantora::ui::canvas", L::Off},
      // A bare target means every level; the later directive for one target wins.
      {"plantora::app", "plantora::app", L::Trace},
      {"plantora::app=info,plantora::app=error", "plantora::app", L::Error},
      // White space around parts is ignored, level names are case-insensitive.
      {" plantora::app = Debug , warn ", "plantora::app", L::Debug},
      {" plantora::app = Debug , warn ", "plantora::ui", L::Warn},
      // A bad directive is skipped, the rest still counts.
      {"plantora::app=loud,info", "plantora::app", L::Info},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_log_filter(c.filter).level_for(c.target), c.expected)
        << "filter \"" << c.filter.value_or("<unset>") << "\" target " << c.target;
  }
}

TEST(LogFilter, EnabledComparesSeverity) {
  const auto filter = parse_log_filter("plantora::app=info");
  EXPECT_TRUE(filter.enabled("plantora::app", L::Error));
  EXPECT_TRUE(filter.enabled("plantora::app", L::Info));
  EXPECT_FALSE(filter.enabled("plantora::app", L::Debug));
  EXPECT_FALSE(filter.enabled("plantora::ui", L::Error));
  EXPECT_FALSE(parse_log_filter("trace").enabled("plantora::app", L::Off));
}

} // namespace
} // namespace plantora::util
