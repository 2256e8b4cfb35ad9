#include "ui/json_editor/apply_log.hpp"

#include <spdlog/spdlog.h>

#include <string>

namespace plantora::ui::json_editor {

void log_rooms_applied(std::size_t rooms) {
  const std::string target(LOG_TARGET);
  auto logger = spdlog::get(target);
  if (!logger)
    return;
  logger->info("Created/updated {} room elements from config", rooms);
}

} // namespace plantora::ui::json_editor
