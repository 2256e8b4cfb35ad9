// New Project, Open, Save, Save As and the recent-files list.

#include "app/menu_model.hpp"
#include "app/plantora_app.hpp"
#include "document/opened_project.hpp"
#include "document/recent_files.hpp"
#include "document/svj.hpp"
#include "util/atomic_file.hpp"
#include "util/log.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace plantora::app {

namespace {

constexpr std::size_t RECENT_FILES_KEPT = 10;

const ui::FileFilter PROJECT_FILTER{"Plantora Project", {"svj"}};
const ui::FileFilter ALL_FILES_FILTER{"All Files", {"*"}};

// The path's components with "/" and "\" both separating them; empty components (doubled
// separators) do not count.
std::vector<std::string_view> components(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/' || text[i] == '\\') {
      if (i > start)
        out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::string& ta = a.native();
  const std::string& tb = b.native();
  if (ta == tb)
    return true;
  // A rooted path never equals a relative one with the same names.
  const bool rooted_a = !ta.empty() && (ta.front() == '/' || ta.front() == '\\');
  const bool rooted_b = !tb.empty() && (tb.front() == '/' || tb.front() == '\\');
  return rooted_a == rooted_b && components(ta) == components(tb);
}

// Points to the copies of the earlier file that stopped saves left beside it, which may open
// where the file does not: by name alone when they lie in its folder.
std::string earlier_copies(const std::filesystem::path& path) {
  const auto copies = util::backups_left(path);
  if (copies.empty())
    return {};
  std::string names;
  for (const auto& copy : copies) {
    if (!names.empty())
      names += ", ";
    names += path_text(copy.parent_path() == path.parent_path() ? copy.filename() : copy);
  }
  return copies.size() == 1 ? " (an earlier copy is kept in " + names + ")"
                            : " (earlier copies are kept in " + names + ")";
}

} // namespace

void PlantoraApp::replace_project(document::Project next,
                                  std::optional<std::filesystem::path> file) {
  project = std::move(next);
  json_editor.sync_from_project(project);
  reset_canvas();
  selection_floor_ = ShownFloor::of(project);
  history = drawing::History{};
  current_file = std::move(file);
  preview.forget_readings(clock().now());
  unsaved_changes.mark_saved(project);
}

void PlantoraApp::new_project() {
  replace_project(document::Project::make_default(), std::nullopt);
}

void PlantoraApp::open_project() {
  if (!env_.file_dialogs)
    return;
  if (const auto path = env_.file_dialogs->pick_file({PROJECT_FILTER, ALL_FILES_FILTER}))
    open_project_from_path(*path);
}

void PlantoraApp::open_project_from_path(const std::filesystem::path& path) {
  auto loaded = document::svj::load_project(path);
  if (!loaded) {
    const std::string error = loaded.error().to_string() + earlier_copies(path);
    set_status("Error opening file: " + error);
    util::log_error("plantora::app", "Failed to open project: " + error);
    return;
  }
  const auto mended = document::mend_opened_project(*loaded);
  replace_project(std::move(*loaded), path);
  // Asked before the mended project goes unsaved, as for any other change.
  if (mended.changed)
    unsaved_changes.mark_changed();
  std::erase_if(recent_files, [&](const std::filesystem::path& p) { return same_path(p, path); });
  recent_files.insert(recent_files.begin(), path);
  if (recent_files.size() > RECENT_FILES_KEPT)
    recent_files.resize(RECENT_FILES_KEPT);
  save_recent_files();
  std::string opened = "Opened: " + path_text(path);
  for (const std::string& note : mended.notes)
    opened += "; " + note;
  set_status(std::move(opened));
}

void PlantoraApp::save_project() {
  if (current_file) {
    const std::filesystem::path path = *current_file; // the save must not see it change
    save_project_to_path(path);
  } else {
    save_project_as();
  }
}

void PlantoraApp::save_project_to_path(const std::filesystem::path& path) {
  if (const auto saved = document::svj::save_project(project, path, wall_clock()); saved) {
    unsaved_changes.mark_saved(project);
    set_status("Saved: " + path_text(path));
  } else {
    const std::string error = saved.error().to_string();
    set_status("Error saving file: " + error);
    util::log_error("plantora::app", "Failed to save project: " + error);
  }
}

void PlantoraApp::save_project_as() {
  if (!env_.file_dialogs)
    return;
  const auto path = env_.file_dialogs->save_file({PROJECT_FILTER}, project.name + ".svj");
  if (!path)
    return;
  save_project_to_path(*path);
  // Also after a failed save: the next Save and the auto-save go to the chosen file.
  current_file = *path;
}

void PlantoraApp::run_discarding(DiscardingCommand command, ui::Shell& shell) {
  if (unsaved_question) {
    // Closing the window while the question is up: the question now stands before the exit.
    if (command.kind == DiscardingCommand::Kind::Exit)
      unsaved_question = std::move(command);
    return;
  }
  if (!unsaved_changes.refresh(project)) {
    run_discarding_now(command, shell);
    return;
  }
  unsaved_question = std::move(command);
  // The question sizes itself in its first frame and shows in the next.
  shell.request_repaint();
}

void PlantoraApp::run_discarding_now(const DiscardingCommand& command, ui::Shell& shell) {
  switch (command.kind) {
  case DiscardingCommand::Kind::NewProject:
    new_project();
    break;
  case DiscardingCommand::Kind::Open:
    open_project();
    break;
  case DiscardingCommand::Kind::OpenRecent:
    open_project_from_path(command.path);
    break;
  case DiscardingCommand::Kind::Exit:
    shell.close();
    break;
  }
}

void PlantoraApp::answer_unsaved_question(ui::Shell& shell) {
  if (!unsaved_question)
    return;
  const UnsavedAnswer answer = show_unsaved_question(unsaved_question_text(current_file), shell);
  if (answer == UnsavedAnswer::None)
    return;
  const DiscardingCommand command = *std::exchange(unsaved_question, std::nullopt);
  shell.request_repaint();
  if (answer == UnsavedAnswer::Cancel)
    return;
  // Goes on only when the save succeeded (a cancelled Save As saves nothing).
  if (answer == UnsavedAnswer::Save) {
    save_project();
    if (unsaved_changes.refresh(project))
      return;
  }
  run_discarding_now(command, shell);
}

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
