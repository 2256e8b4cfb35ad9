/*
 * Returns the configuration as pretty JSON after syncing it from the floors, or "{}" when
 * serialization fails.
 */
#include "document/project.hpp"

namespace plantora::document {

std::string Project::get_config_json() {
  sync_config_from_floors();
  auto text = config_.to_json_pretty();
  return text ? std::move(*text) : std::string("{}");
}

} // namespace plantora::document
