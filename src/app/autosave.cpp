#include "app/autosave.hpp"

#include "app/menu_model.hpp"
#include "app/plantora_app.hpp"
#include "document/svj.hpp"
#include "util/log.hpp"

namespace plantora::app {

bool autosave_is_due(util::Instant dirty_since, util::Instant now) {
  // A clock that reads earlier than the stored time counts as not yet.
  return now >= dirty_since && now - dirty_since >= AUTOSAVE_DELAY;
}

bool autosave_due(std::uint64_t generation, util::Instant now, std::uint64_t& last_generation,
                  std::optional<util::Instant>& dirty_since) {
  if (generation != last_generation) {
    last_generation = generation;
    if (!dirty_since)
      dirty_since = now;
  }
  if (!dirty_since || !autosave_is_due(*dirty_since, now))
    return false;
  dirty_since.reset();
  return true;
}

void PlantoraApp::run_autosave() {
  if (!auto_save || !current_file)
    return;
  const util::Instant now = clock().now();
  // Armed and not yet due, a look for changes would change nothing: the step is armed already,
  // and only what the saving frame sees is kept. Continuous editing pays it once per save. The
  // frame that arms needs only the first difference; the saving frame settles all of it.
  const bool armed = autosave_dirty_since.has_value();
  if (!armed || autosave_is_due(*autosave_dirty_since, now)) {
    if (autosave_changes.changed(project, armed))
      ++autosave_generation;
  }
  if (!autosave_due(autosave_generation, now, autosave_last_generation, autosave_dirty_since))
    return;
  const std::filesystem::path path = *current_file;
  if (const auto saved = document::svj::save_project(project, path, wall_clock()); saved) {
    unsaved_changes.mark_saved(project);
    util::log_info("plantora::app", "Auto-saved to: " + path_text(path));
  } else {
    // No status message and no retry: the next noticed change arms the step again.
    util::log_error("plantora::app", "Auto-save failed: " + saved.error().to_string());
  }
}

} // namespace plantora::app
