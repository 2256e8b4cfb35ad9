#pragma once
// The menu bar: File, Edit, View, Preview, Settings and Help.

namespace plantora::ui {
class Shell;
}

namespace plantora::app {

class PlantoraApp;

// Draws the bar along the top edge and runs the clicked item; returns the bar's height.
float show_menu_bar(PlantoraApp& app, ui::Shell& shell);

} // namespace plantora::app
