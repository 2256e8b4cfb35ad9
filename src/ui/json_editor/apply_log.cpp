/*
 * Writes the panel's one info record, giving how many room elements a configuration created or
 * updated.
 */
#include "ui/json_editor/apply_log.hpp"

#include "util/log.hpp"

#include <string>

namespace plantora::ui::json_editor {

void log_rooms_applied(std::size_t rooms) {
  util::log_info(LOG_TARGET,
                 "Created/updated " + std::to_string(rooms) + " room elements from config");
}

} // namespace plantora::ui::json_editor
