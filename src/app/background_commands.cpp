// "Import Background..." and "Clear Background": the floor keeps only the picture's path.

#include "app/menu_model.hpp"
#include "app/plantora_app.hpp"
#include "imaging/picture_view_box.hpp"

namespace plantora::app {

void PlantoraApp::import_background() {
  if (!env_.file_dialogs)
    return;
  const auto path = env_.file_dialogs->pick_file({{"Images", {"svg", "png", "jpg", "jpeg"}},
                                                  {"SVG", {"svg"}},
                                                  {"PNG", {"png"}},
                                                  {"All Files", {"*"}}});
  if (!path)
    return;
  const std::string text = path_text(*path);
  document::Floor& floor = project.current_floor_mut();
  floor.background_svg = text;
  // A picture that cannot be read or sized keeps the view box; the canvas reports it later.
  if (env_.raster_codec) {
    if (const auto size = imaging::picture_view_box(text, *env_.raster_codec)) {
      floor.viewbox_width = size->width;
      floor.viewbox_height = size->height;
    }
  }
  set_status("Imported background: " + text);
}

void PlantoraApp::clear_background() {
  project.current_floor_mut().background_svg.reset();
  canvas.clear_background();
  set_status("Cleared background");
}

} // namespace plantora::app
