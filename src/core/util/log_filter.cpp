/*
 * Parses filter text and resolves a target's level. Parsing splits on commas and trims each part.
 * A part either sets the global level, adds a Trace directive for a bare target, or adds a
 * target=level directive; a repeated target overwrites its earlier entry in place. Lookup takes
 * the longest covering directive.
 */
#include "util/log_filter.hpp"
#include "util/ascii_case.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace plantora::util {

namespace {

std::string_view trim(std::string_view s) {
  constexpr std::string_view space = " \t\r\n";
  const auto first = s.find_first_not_of(space);
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = s.find_last_not_of(space);
  return s.substr(first, last - first + 1);
}

// "plantora::ui" covers itself and "plantora::ui::canvas", not "plantora::uix".
bool covers(std::string_view ancestor, std::string_view target) {
  if (!target.starts_with(ancestor)) {
    return false;
  }
  const auto rest = target.substr(ancestor.size());
  // The boundary check keeps "plantora::uix" from matching "plantora::ui", because the remainder
  // "x" does not start with "::".
  return rest.empty() || rest.starts_with("::");
}

void set_directive(LogFilter& filter, std::string_view target, LogLevel level) {
  for (auto& d : filter.directives) {
    if (d.target == target) {
      d.level = level;
      return;
    }
  }
  filter.directives.push_back({std::string(target), level});
}

} // namespace

std::optional<LogLevel> parse_log_level(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, LogLevel>, 6> names{{
      {"off", LogLevel::Off},
      {"error", LogLevel::Error},
      {"warn", LogLevel::Warn},
      {"info", LogLevel::Info},
      {"debug", LogLevel::Debug},
      {"trace", LogLevel::Trace},
  }};
  for (const auto& [text, level] : names) {
    if (equals_ignoring_case(name, text)) {
      return level;
    }
  }
  return std::nullopt;
}

LogLevel LogFilter::level_for(std::string_view target) const {
  const Directive* best = nullptr;
  for (const auto& d : directives) {
    // Take "plantora::ui::canvas" with directives plantora=warn and plantora::ui=debug: both cover
    // it, and the longer target wins, giving Debug.
    if (covers(d.target, target) && (best == nullptr || d.target.size() > best->target.size())) {
      best = &d;
    }
  }
  if (best != nullptr) {
    return best->level;
  }
  return global.value_or(LogLevel::Off);
}

bool LogFilter::enabled(std::string_view target, LogLevel level) const {
  // This relies on the enum's order. If level_for gives Info, Warn passes and Debug does not; Off
  // is never written.
  return level != LogLevel::Off && level >= level_for(target);
}

LogFilter parse_log_filter(std::optional<std::string_view> text) {
  LogFilter filter;
  bool any = false;
  std::string_view rest = text.value_or(std::string_view{});
  // Only the presence of text matters here: nullopt skips the loop, while an empty string runs
  // once, finds no part and ends with the error-only default.
  while (text) {
    const auto comma = rest.find(',');
    const auto part = trim(rest.substr(0, comma));
    if (!part.empty()) {
      const auto eq = part.find('=');
      if (eq == std::string_view::npos) {
        if (const auto level = parse_log_level(part)) {
          filter.global = *level;
        } else {
          // A word that names no level is read as a target that wants every record, so
          // "plantora::app" gets Trace.
          set_directive(filter, part, LogLevel::Trace);
        }
        any = true;
      } else {
        const auto target = trim(part.substr(0, eq));
        const auto level = parse_log_level(trim(part.substr(eq + 1)));
        // Parts such as "ui=loud" or "=debug" are dropped without setting any, so text made only
        // of them still gives the error-only default.
        if (level && !target.empty()) {
          set_directive(filter, target, *level);
          any = true;
        }
      }
    }
    if (comma == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(comma + 1);
  }
  if (!any) {
    return LogFilter{LogLevel::Error, {}};
  }
  return filter;
}

} // namespace plantora::util
