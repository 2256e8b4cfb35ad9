// New Project and the recent-files list. Saving and opening come with the file commands.

#include "app/plantora_app.hpp"
#include "document/recent_files.hpp"

namespace plantora::app {

void PlantoraApp::new_project() {
  project = document::Project::make_default();
  json_editor.sync_from_project(project);
  canvas = ui::CanvasState{};
  canvas.layers = env_.canvas_layers;
  history = drawing::History{};
  current_file.reset();
}

// Ctrl+S and Ctrl+O reach these; the archive commands that fill them come later.
void PlantoraApp::save_project() {}
void PlantoraApp::open_project() {}

void PlantoraApp::load_recent_files() {
  recent_files = document::read_recent_files(env_.recent_files_path);
}

void PlantoraApp::clear_recent_files() {
  recent_files.clear();
  save_recent_files();
}

void PlantoraApp::save_recent_files() {
  // A failed write is not reported.
  if (env_.recent_files_path)
    (void)document::write_recent_files(*env_.recent_files_path, recent_files);
}

} // namespace plantora::app
