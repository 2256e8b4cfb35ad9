// Start-up: the log, the window, the application object; the window's frame loop owns the rest.

#include "app/plantora_app.hpp"
#include "platform/app_data.hpp"
#include "platform/logging.hpp"
#include "platform/window_shell.hpp"
#include "util/clock.hpp"

#include <cstdio>
#include <memory>

int main() {
  using namespace plantora;
  platform::install_logging_from_environment();

  util::SteadyClock clock;
  const platform::WindowOptions options;
  const auto outcome = platform::run_window(options, [&clock]() -> platform::FrameUpdate {
    auto app = std::make_shared<app::PlantoraApp>(app::AppEnvironment{
        .clock = &clock,
        .recent_files_path = platform::recent_files_path(),
    });
    return [app](app::Shell& shell) { app->update(shell); };
  });
  if (!outcome) {
    std::fprintf(stderr, "Error: %s\n", outcome.error().description.c_str());
    return 1;
  }
  return 0;
}
