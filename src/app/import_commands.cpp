// "Import SVG as Elements...": the drawing's rooms and walls join the current floor.

#include "app/plantora_app.hpp"
#include "importing/svg_import.hpp"
#include "util/log.hpp"

namespace plantora::app {

void PlantoraApp::import_svg_as_elements() {
  if (!env_.file_dialogs)
    return;
  const auto path =
      env_.file_dialogs->pick_file({ui::FileFilter{"SVG", {"svg"}}, {"All Files", {"*"}}});
  if (!path)
    return;
  document::Floor& floor = project.current_floor_mut();
  auto imported = importing::import_svg_file(*path, floor, uuids());
  if (!imported) {
    set_status(importing::svg_import_failure_status(imported.error()));
    util::log_error("plantora::app", importing::svg_import_failure_log(imported.error()));
    return;
  }
  std::string status = imported->status();
  importing::apply_svg_import(floor, std::move(*imported));
  set_status(std::move(status));
}

} // namespace plantora::app
