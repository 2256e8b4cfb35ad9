// Start-up: the log, the window, the application object; the window's frame loop owns the rest.

#include "app/plantora_app.hpp"
#include "platform/app_data.hpp"
#include "platform/gl_layer_cache.hpp"
#include "platform/logging.hpp"
#include "platform/window_shell.hpp"
#include "ui/theme/fonts.hpp"
#include "util/clock.hpp"

#include <imgui.h>

#include <cstdio>
#include <memory>

int main() {
  using namespace plantora;
  platform::install_logging_from_environment();

  util::SteadyClock clock;
  const platform::WindowOptions options;
  const auto outcome = platform::run_window(options, [&clock]() -> platform::FrameUpdate {
    ui::load_fonts(ImGui::GetIO());
    // The layers live in GL textures: they go with the frame function, before the GL context.
    auto layers = std::make_shared<platform::GlLayerCache>();
    auto app = std::make_shared<app::PlantoraApp>(app::AppEnvironment{
        .clock = &clock,
        .recent_files_path = platform::recent_files_path(),
        .canvas_layers = layers.get(),
    });
    return [app, layers](app::Shell& shell) { app->update(shell); };
  });
  if (!outcome) {
    std::fprintf(stderr, "Error: %s\n", outcome.error().description.c_str());
    return 1;
  }
  return 0;
}
