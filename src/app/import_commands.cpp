// "Import SVG as Elements...": the drawing's rooms and walls join the current floor.

#include "app/plantora_app.hpp"
#include "importing/svg_import.hpp"
#include "util/log.hpp"

#include <new>
#include <string_view>

namespace plantora::app {

// Nothing happens without a file-dialog port or when the pick is cancelled; otherwise the file is
// parsed against the current floor and then merged into it.
void PlantoraApp::import_svg_as_elements() {
  if (!env_.file_dialogs)
    return;
  const auto path =
      env_.file_dialogs->pick_file({ui::FileFilter{"SVG", {"svg"}}, {"All Files", {"*"}}});
  if (!path)
    return;
  // Every failure goes to the status bar and to the error log, with the same message.
  const auto fail = [&](std::string_view message) {
    set_status(importing::svg_import_failure_status(message));
    util::log_error("plantora::app", importing::svg_import_failure_log(message));
  };
  document::Floor& floor = project.current_floor_mut();
  auto imported = importing::import_svg_file(*path, floor, uuids());
  if (!imported) {
    fail(imported.error());
    return;
  }
  // Taken before the move below, which hands the whole import result to apply_svg_import.
  std::string status = imported->status();
  try {
    importing::apply_svg_import(floor, std::move(*imported));
  } catch (const std::bad_alloc&) {
    fail("out of memory");
    return;
  }
  set_status(std::move(status));
}

} // namespace plantora::app
