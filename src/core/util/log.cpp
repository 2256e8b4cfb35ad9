/*
 * Routes records through spdlog. A process-wide registry keeps one logger per target, and every
 * logger shares a single sink and takes its level from the installed filter when it is made.
 * Installing replaces the sink and drops all loggers, so each target is rebuilt with the new
 * filter on its next record. Before any install, the first record creates a standard-error sink
 * with automatic colour, and the default filter passes errors only. Each line carries a UTC
 * timestamp, the full upper-case level and the target.
 */
#include "util/log.hpp"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace plantora::util {

namespace {

spdlog::level::level_enum to_spdlog(LogLevel level) {
  switch (level) {
  case LogLevel::Trace:
    return spdlog::level::trace;
  case LogLevel::Debug:
    return spdlog::level::debug;
  case LogLevel::Info:
    return spdlog::level::info;
  case LogLevel::Warn:
    return spdlog::level::warn;
  case LogLevel::Error:
    return spdlog::level::err;
  case LogLevel::Off:
    break;
  }
  return spdlog::level::off;
}

// "%L" is a single letter in spdlog; the line wants the full upper-case name.
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
public:
  void format(const spdlog::details::log_msg& msg, const std::tm&,
              spdlog::memory_buf_t& dest) override {
    std::string_view name;
    switch (msg.level) {
    case spdlog::level::trace:
      name = "TRACE";
      break;
    case spdlog::level::debug:
      name = "DEBUG";
      break;
    case spdlog::level::info:
      name = "INFO";
      break;
    case spdlog::level::warn:
      name = "WARN";
      break;
    // Err, and any level to_spdlog never produces, prints as ERROR.
    default:
      name = "ERROR";
      break;
    }
    dest.append(name.data(), name.data() + name.size());
  }
  // The flag keeps no state, so a fresh instance serves as its clone.
  std::unique_ptr<custom_flag_formatter> clone() const override {
    return std::make_unique<UpperLevelFlag>();
  }
};

std::unique_ptr<spdlog::formatter> line_format() {
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  formatter->add_flag<UpperLevelFlag>('*');
  // The colour markers enclose only the '*' flag, so a colour sink tints the level name and
  // nothing else.
  formatter->set_pattern("[%Y-%m-%dT%H:%M:%SZ %^%*%$ %n] %v");
  return formatter;
}

spdlog::sink_ptr stderr_sink(LogColour colour) {
  const auto mode = colour == LogColour::Always  ? spdlog::color_mode::always
                    : colour == LogColour::Never ? spdlog::color_mode::never
                                                 : spdlog::color_mode::automatic;
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(mode);
  sink->set_formatter(line_format());
  return sink;
}

// One logger per target, made on first use; the fetch worker logs too, hence the lock.
class Registry {
public:
  void install(LogFilter filter, spdlog::sink_ptr sink) {
    std::lock_guard lock(mutex_);
    filter_ = std::move(filter);
    sink_ = std::move(sink);
    // Loggers made earlier hold the old sink and level; clearing them makes each target rebuild
    // with the new filter on its next record.
    loggers_.clear();
  }

  std::shared_ptr<spdlog::logger> logger(std::string_view target) {
    std::lock_guard lock(mutex_);
    // With nothing installed yet, the first record creates a standard-error sink with automatic
    // colour, and every later logger shares it.
    if (!sink_) {
      sink_ = stderr_sink(LogColour::Automatic);
    }
    auto it = loggers_.find(target);
    if (it == loggers_.end()) {
      auto made = std::make_shared<spdlog::logger>(std::string(target), sink_);
      // The level is fixed when the logger is made; a new filter reaches an existing target only
      // because install empties the map.
      made->set_level(to_spdlog(filter_.level_for(target)));
      // Flushing at trace flushes after every record written, so no line waits in a buffer.
      made->flush_on(spdlog::level::trace);
      it = loggers_.emplace(std::string(target), std::move(made)).first;
    }
    return it->second;
  }

private:
  std::mutex mutex_;
  LogFilter filter_ = parse_log_filter(std::nullopt);
  spdlog::sink_ptr sink_;
  // std::less<> lets find look up the string_view target without building a std::string.
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers_;
};

Registry& registry() {
  static Registry r;
  return r;
}

} // namespace

void log(LogLevel level, std::string_view target, std::string_view message) {
  if (level == LogLevel::Off) {
    return;
  }
  registry().logger(target)->log(to_spdlog(level), message);
}

bool log_enabled(std::string_view target, LogLevel level) {
  // Asking builds the target's logger if it has none, just as a first record would.
  return level != LogLevel::Off && registry().logger(target)->should_log(to_spdlog(level));
}

void install_logging(LogFilter filter, LogColour colour) {
  registry().install(std::move(filter), stderr_sink(colour));
}

void install_logging_to(LogFilter filter, std::ostream& out) {
  // true makes the sink flush `out` after each record.
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out, true);
  sink->set_formatter(line_format());
  registry().install(std::move(filter), std::move(sink));
}

} // namespace plantora::util
