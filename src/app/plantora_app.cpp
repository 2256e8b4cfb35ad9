#include "app/plantora_app.hpp"

namespace plantora::app {

PlantoraApp::PlantoraApp(AppEnvironment env)
    : project(document::Project::make_default()), env_(std::move(env)) {}

void PlantoraApp::update(Shell& /*shell*/) {}

}  // namespace plantora::app
