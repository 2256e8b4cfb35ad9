// New Project and the recent-files list. Saving and opening come with the file commands.

#include "app/plantora_app.hpp"

namespace plantora::app {

void PlantoraApp::new_project() {
  project = document::Project::make_default();
  // The configuration panel refreshes its text from the new project here once it is built.
  canvas = ui::CanvasState{};
  history = drawing::History{};
  current_file.reset();
}

// Ctrl+S and Ctrl+O reach these; the archive commands that fill them come later.
void PlantoraApp::save_project() {}
void PlantoraApp::open_project() {}

void PlantoraApp::load_recent_files() {
  // The recent-files reader fills `recent_files` from env_.recent_files_path here.
}

void PlantoraApp::clear_recent_files() {
  recent_files.clear();
  save_recent_files();
}

void PlantoraApp::save_recent_files() {
  // The recent-files writer stores `recent_files` at env_.recent_files_path here.
}

} // namespace plantora::app
