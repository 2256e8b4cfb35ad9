#pragma once
// Installs the log from the environment: PLANTORA_LOG (the filter) and PLANTORA_LOG_STYLE
// ("always", "never", anything else: colour only when standard error is a terminal).

#include "util/log.hpp"

#include <optional>
#include <string_view>

namespace plantora::platform {

util::LogColour parse_log_style(std::optional<std::string_view> style);

void install_logging_from_environment();

} // namespace plantora::platform
