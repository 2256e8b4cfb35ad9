#pragma once
// The application object: owns every piece of state of the UI thread.

#include "app/shell.hpp"
#include "document/project.hpp"
#include "drawing/history.hpp"
#include "ui/canvas/canvas_settings.hpp"
#include "util/clock.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plantora::app {

// What start-up hands the application: the outside world as ports.
struct AppEnvironment {
  util::Clock* clock = nullptr;  // not owned; outlives the app
  // "plantora/recent_files.json" under the roaming folder, or none when that folder is unknown.
  std::optional<std::filesystem::path> recent_files_path;
};

class PlantoraApp {
public:
  explicit PlantoraApp(AppEnvironment env);

  // One frame; called between ImGui::NewFrame and ImGui::Render.
  void update(Shell& shell);

  document::Project project;
  drawing::History history;
  std::optional<std::filesystem::path> current_file;
  std::optional<std::pair<std::string, util::Instant>> status;
  std::vector<std::filesystem::path> recent_files;
  ui::CanvasSettings canvas_settings;

private:
  AppEnvironment env_;
};

}  // namespace plantora::app
