// Start-up: the log, the window, the application object; the window's frame loop owns the rest.

#include "app/plantora_app.hpp"
#include "platform/app_data.hpp"
#include "platform/background_process.hpp"
#include "platform/curl_http_client.hpp"
#include "platform/gl_layer_cache.hpp"
#include "platform/gl_texture.hpp"
#include "platform/gtk_file_dialogs.hpp"
#include "platform/logging.hpp"
#include "platform/png_jpeg_codec.hpp"
#include "platform/posix_tcp_connector.hpp"
#include "platform/rsvg_renderer.hpp"
#include "platform/window_shell.hpp"
#include "ui/theme/fonts.hpp"
#include "util/clock.hpp"
#include "util/uuid.hpp"
#include "util/wall_clock.hpp"

#include <imgui.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// Goes with the frame function at exit: a fetch in progress is told to stop, and so is the load of
// a background picture; leaving waits for each at most a second.
struct StopFetchAtExit {
  std::shared_ptr<plantora::app::PlantoraApp> app;
  ~StopFetchAtExit() {
    app->stop_background_loading(std::chrono::seconds(1));
    app->stop_fetch_worker(std::chrono::seconds(1));
  }
};

} // namespace

int main() {
  using namespace plantora;
  platform::install_logging_from_environment();

  platform::init_curl_globally();

  // The outside world of the application; every port lives until the window is gone.
  util::SteadyClock clock;
  util::SystemWallClock wall_clock;
  util::SystemUuidSource uuids;
  platform::GtkFileDialogs file_dialogs;
  platform::PosixTcpConnector tcp;
  platform::RsvgRenderer svg_renderer;
  platform::PngJpegCodec raster_codec;
  platform::GlTextures textures; // stateless; the app frees its textures before the GL context
  const platform::WindowOptions options;
  const auto outcome = platform::run_window(options, [&]() -> platform::FrameUpdate {
    ui::load_fonts(ImGui::GetIO());
    // The layers live in GL textures: they go with the frame function, before the GL context.
    auto layers = std::make_shared<platform::GlLayerCache>();
    auto app = std::make_shared<app::PlantoraApp>(app::AppEnvironment{
        .clock = &clock,
        .recent_files_path = platform::recent_files_path(),
        .canvas_layers = layers.get(),
        .wall_clock = &wall_clock,
        .uuids = &uuids,
        .file_dialogs = &file_dialogs,
        .svg_renderer = &svg_renderer,
        .raster_codec = &raster_codec,
        .textures = &textures,
        .background_method = std::make_shared<platform::BackgroundProcess>(
            platform::BackgroundProcess::helper_beside_program()),
    });
    app->use_http_clients([](std::shared_ptr<const std::atomic<bool>> stop) {
      return std::make_unique<platform::CurlHttpClient>(platform::CurlOptions{}, std::move(stop));
    });
    app->use_tcp_connector(tcp);
    auto stop_fetch = std::make_shared<StopFetchAtExit>(app);
    return [app, layers, stop_fetch](ui::Shell& shell) { app->update(shell); };
  });
  if (!outcome) {
    std::fprintf(stderr, "Error: %s\n", outcome.error().description.c_str());
    return 1;
  }
  return 0;
}
