#pragma once
// The one log record of the panel.

#include <cstddef>
#include <string_view>

namespace plantora::ui::json_editor {

inline constexpr std::string_view LOG_TARGET = "plantora::ui::json_editor";

// "Created/updated {n} room elements from config", at level info.
void log_rooms_applied(std::size_t rooms);

} // namespace plantora::ui::json_editor
