#pragma once
// The logging facade: records with a target (the module path, such as "plantora::app") and a
// level. Until logging is installed, error records go to standard error.

#include "util/log_filter.hpp"

#include <ostream>
#include <string_view>

namespace plantora::util {

enum class LogColour { Automatic, Always, Never };

void log(LogLevel level, std::string_view target, std::string_view message);
bool log_enabled(std::string_view target, LogLevel level);

inline void log_error(std::string_view target, std::string_view message) {
  log(LogLevel::Error, target, message);
}
inline void log_warn(std::string_view target, std::string_view message) {
  log(LogLevel::Warn, target, message);
}
inline void log_info(std::string_view target, std::string_view message) {
  log(LogLevel::Info, target, message);
}
inline void log_debug(std::string_view target, std::string_view message) {
  log(LogLevel::Debug, target, message);
}

// Records go to standard error, one line each: "[2026-12-15T07:32:15Z ERROR plantora::app] text".
// Replaces whatever was installed before.
void install_logging(LogFilter filter, LogColour colour);
// Records go to `out`, uncoloured, until logging is installed again; `out` must live until then.
void install_logging_to(LogFilter filter, std::ostream& out);

} // namespace plantora::util
