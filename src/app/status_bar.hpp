#pragma once
// The status bar at the bottom edge: file, floor, elements, tool, selection, zoom, a picture
// still loading, message.

#include "util/clock.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plantora::app {

class PlantoraApp;

using StatusMessage = std::optional<std::pair<std::string, util::Instant>>;

// "Unsaved", the file name, or "Unknown" when the path has none; followed by " *" while the
// project holds changes its file does not.
std::string file_field(const std::optional<std::filesystem::path>& current_file, bool unsaved);
// "Zoom: 33%".
std::string zoom_field(float zoom);
// Shown while less than 5 whole seconds old, or while the clock reads before it was set.
bool status_message_shown(const StatusMessage& status, util::Instant now);
// Removed once 5 seconds or more old; kept while the clock reads before it was set.
bool status_message_expired(const StatusMessage& status, util::Instant now);

// The fields left to right; the status message last while it is shown.
std::vector<std::string> status_bar_fields(const PlantoraApp& app, util::Instant now);

float status_bar_height();
void show_status_bar(const PlantoraApp& app, float top, float height);

} // namespace plantora::app
