#pragma once
// Which log records are written: a global level and per-target levels, read from the text of
// PLANTORA_LOG ("info", "error,plantora::ui=debug", "plantora::app").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plantora::util {

// In rising severity; `Off` lets nothing through.
enum class LogLevel { Trace, Debug, Info, Warn, Error, Off };

struct LogFilter {
  struct Directive {
    std::string target;
    LogLevel level;
    bool operator==(const Directive&) const = default;
  };

  // Level for targets no directive covers; none means nothing of them is written.
  std::optional<LogLevel> global;
  std::vector<Directive> directives;

  // The least severe level written for `target`: the directive with the longest target that is
  // `target` itself or one of its ancestors on "::" boundaries, else the global level, else Off.
  LogLevel level_for(std::string_view target) const;
  bool enabled(std::string_view target, LogLevel level) const;

  bool operator==(const LogFilter&) const = default;
};

// Level names off/error/warn/info/debug/trace in any case.
std::optional<LogLevel> parse_log_level(std::string_view name);

// Comma-separated directives, each a bare level (global), "target=level", or a bare target (all
// levels). Directives that name no valid level are skipped; a later directive for the same
// target wins. With no text, or text without a single valid directive, only errors pass.
LogFilter parse_log_filter(std::optional<std::string_view> text);

} // namespace plantora::util
