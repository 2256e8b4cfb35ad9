/*
 * Reads the log filter and colour style from the environment and installs them; an unset variable
 * reaches the parsers as nullopt.
 */
#include "platform/logging.hpp"

#include <cstdlib>

namespace plantora::platform {

namespace {

std::optional<std::string_view> env(const char* name) {
  if (const char* value = std::getenv(name)) {
    return std::string_view(value);
  }
  return std::nullopt;
}

} // namespace

// Matches are exact and case-sensitive, so unset, empty or any other text gives Automatic.
util::LogColour parse_log_style(std::optional<std::string_view> style) {
  if (style == "always") {
    return util::LogColour::Always;
  }
  if (style == "never") {
    return util::LogColour::Never;
  }
  return util::LogColour::Automatic;
}

void install_logging_from_environment() {
  util::install_logging(util::parse_log_filter(env("PLANTORA_LOG")),
                        parse_log_style(env("PLANTORA_LOG_STYLE")));
}

} // namespace plantora::platform
