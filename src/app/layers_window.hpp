#pragma once
// The "Layers" window: the current floor's layers, their visibility and lock flags.

namespace plantora::app {

class PlantoraApp;

void show_layers_panel(PlantoraApp& app);

} // namespace plantora::app
