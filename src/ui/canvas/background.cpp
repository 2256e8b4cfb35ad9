// Loading the floor's background picture into a texture, once per change of path.

#include "ui/canvas/background_texture.hpp"
#include "ui/canvas/canvas_state.hpp"
#include "util/log.hpp"

namespace plantora::ui {

namespace {
constexpr std::string_view LOG_TARGET = "plantora::ui::canvas";
} // namespace

// Copies share one owner whose deleter calls release when the last copy goes; the deleter holds
// the port by reference, so the port has to outlive every handle.
TextureHandle::TextureHandle(TexturePort& port, TextureId id)
    : id_(id), owner_(nullptr, [&port, id](void*) { port.release(id); }) {}

// Dropping the texture releases it only if no other copy of the handle remains.
void CanvasState::clear_background() {
  background_texture.reset();
  background_path.reset();
  background_size.reset();
}

// Runs every frame: once the path is shown it returns at once; otherwise it polls the worker, and
// background_loading stays true over the frames until the poll yields a result.
void CanvasState::load_background(const document::Floor& floor) {
  imaging::BackgroundWorker* worker = background_ports.worker;
  if (!floor.background_svg) {
    if (background_path)
      clear_background();
    if (worker)
      worker->stop(); // whatever it loads is for a floor no longer shown
    background_loading = false;
    return;
  }
  const std::string& path = *floor.background_svg;
  if (background_path == path)
    return;
  if (!worker || !background_ports.textures)
    return;
  if (background_path)
    clear_background(); // another floor's picture is not shown while this one loads
  // An empty outer result means the picture is still being made; a set one holds the picture or
  // its error.
  auto picture = background_loader.poll(path, *worker);
  background_loading = !picture;
  if (!picture)
    return;
  std::optional<TextureId> texture;
  if (*picture)
    texture = background_ports.textures->upload((*picture)->image, "background_" + path);
  if (!texture) {
    const std::string failure =
        *picture ? std::string("Failed to create pixmap") : picture->error();
    if (*picture)
      background_loader.remember_failure(path, failure); // not decoded again in every frame
    util::log_error(LOG_TARGET, imaging::failed_background_message(failure));
    clear_background();
    return;
  }
  const imaging::BackgroundPicture& loaded = **picture;
  background_texture = TextureHandle(*background_ports.textures, *texture);
  background_path = path;
  background_size = Vec2{loaded.width, loaded.height};
  if (util::log_enabled(LOG_TARGET, util::LogLevel::Info))
    util::log_info(LOG_TARGET,
                   imaging::loaded_background_message(path, loaded.width, loaded.height));
}

void CanvasState::paint_background(Painter& painter) const {
  if (!background_texture || !background_size)
    return;
  // For example, a 400 by 300 picture at scale 2 covers 800 by 600 screen units from origin, with
  // the whole texture mapped.
  const Vec2 extent{background_size->x * scale, background_size->y * scale};
  painter.image(background_texture->id(), ScreenRect{origin, origin + extent}, Vec2{0.0f, 0.0f},
                Vec2{1.0f, 1.0f}, BACKGROUND_TINT);
}

} // namespace plantora::ui
