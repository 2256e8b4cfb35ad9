#include "app/plantora_app.hpp"

#include "app/help_windows.hpp"
#include "app/keyboard.hpp"
#include "app/layers_window.hpp"
#include "app/menu_model.hpp"
#include "app/menus.hpp"
#include "app/properties_panel.hpp"
#include "app/status_bar.hpp"
#include "app/toolbar.hpp"
#include "app/ui_probe.hpp"
#include "app/widgets.hpp"
#include "ui/canvas/canvas_panel.hpp"
#include "ui/canvas/zoom_fit.hpp"
#include "ui/theme/theme.hpp"
#include "util/log.hpp"

#include <imgui.h>

#include <algorithm>
#include <utility>

namespace plantora::app {

namespace {
constexpr float CONFIGURATION_MIN_WIDTH = 250.0f;

std::unique_ptr<imaging::BackgroundWorker> make_background_worker(const AppEnvironment& env) {
  using Worker = imaging::BackgroundWorker;
  if (env.background_method)
    return std::make_unique<Worker>(env.background_method, Worker::Mode::Thread);
  if (env.svg_renderer && env.raster_codec)
    return std::make_unique<Worker>(
        std::make_shared<imaging::InProcessBackground>(*env.svg_renderer, *env.raster_codec),
        Worker::Mode::InLine);
  return nullptr;
}
} // namespace

PlantoraApp::PlantoraApp(AppEnvironment env)
    : project(document::Project::make_default()),
      preview(env.clock ? env.clock->now() : std::chrono::steady_clock::now()),
      env_(std::move(env)), background_worker_(make_background_worker(env_)) {
  reset_canvas();
  load_recent_files();
  unsaved_changes.mark_saved(project);
}

void PlantoraApp::set_status(std::string message) {
  status.emplace(std::move(message), clock().now());
}

void PlantoraApp::report_error(const std::string& message) {
  set_status(message);
  util::log_error("plantora::app", message);
}

void PlantoraApp::update(ui::Shell& shell) {
  ui::apply_theme(ImGui::GetStyle(), dark_mode);
  // Floors change in the panels before the canvas, and may between frames: both are looked for,
  // so that no command acts on ids picked on another floor.
  follow_current_floor();
  if (shell.take_close_request())
    run_discarding({DiscardingCommand::Kind::Exit}, shell);
  // The question is modal: its keys are its own.
  if (!unsaved_question)
    handle_keyboard(shell);

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float menu_height = show_menu_bar(*this, shell);
  const float tool_height = toolbar_height();
  const float tool_top = vp->Pos.y + menu_height;
  show_toolbar(canvas_settings, dark_mode, tool_top, tool_height);
  const float status_height = status_bar_height();
  const float status_top = vp->Pos.y + vp->Size.y - status_height;
  const bool unsaved_shown = unsaved_changes.refresh(project);
  show_status_bar(*this, status_top, status_height);
  expire_status();

  // The side panels take the left and right edges in this order; the canvas gets the rest.
  const float top = tool_top + tool_height;
  const float height = std::max(0.0f, status_top - top);
  float left = 0.0f;
  if (properties_panel_open) {
    const float max_width = vp->Size.x - panel_widths.configuration;
    panel_widths.properties = show_properties_panel(*this, top, height, max_width);
    left = panel_widths.properties;
  }
  show_configuration_panel_area(shell, top, height);
  if (layers_window_open)
    show_layers_panel(*this);
  // Before the canvas, so that a click it takes never reaches the canvas.
  handle_sensor_placement();
  if (background_worker_ && !background_waker_set_) {
    background_worker_->set_waker(shell.frame_waker());
    background_waker_set_ = true;
  }
  follow_current_floor();
  const bool background_loading = canvas.background_loading;
  const float right = vp->Size.x - panel_widths.configuration;
  show_canvas_area(vp->Pos.x + left, top, std::max(0.0f, right - left), height);
  // The status bar, drawn before the canvas, shows the load's start or end in the next frame.
  if (canvas.background_loading != background_loading)
    shell.request_repaint();
  show_live_preview(shell);
  if (shortcuts_window_open)
    show_shortcuts_window(shortcuts_window_open);
  show_sensor_dialogs();
  if (about_window_open)
    show_about_window(about_window_open, dark_mode, shell);
  answer_unsaved_question(shell);
  run_zoom_requests();
  run_autosave();
  // The status bar, drawn before the canvas, marks a change made since in the next frame.
  if (unsaved_changes.refresh(project) != unsaved_shown)
    shell.request_repaint();
  // A window moved into view is drawn there at once.
  if (window_fitter_.fit_opened_windows())
    shell.request_repaint();
  // Readings arrive from the worker: redraw at the display's pace while the preview is open.
  if (preview.window_open)
    shell.request_paced_repaint();
}

void PlantoraApp::follow_current_floor() {
  if (!selection_floor_) {
    selection_floor_ = ShownFloor::of(project);
    return;
  }
  if (selection_floor_->is_current_in(project)) {
    selection_floor_->floor_count = project.floors().size(); // floors added meanwhile
    return;
  }
  const ShownFloor left = std::exchange(*selection_floor_, ShownFloor::of(project));
  if (canvas.drag_mode != ui::DragMode::Idle) {
    // A fall in the count means the floor left is the one deleted.
    const auto& floors = project.floors();
    const auto it = std::ranges::find(floors, left.id, &document::Floor::id);
    if (floors.size() >= left.floor_count && it != floors.end())
      canvas.end_drag(project.floors_mut()[static_cast<std::size_t>(it - floors.begin())],
                      canvas_settings, history);
    else
      canvas.forget_drag();
  }
  canvas.selected_id.reset();
  canvas.selected_ids.clear();
  // A polygon or path begun on the floor left is never finished on another.
  canvas.polygon_points.clear();
  canvas.drawing_polygon = false;
  canvas.bezier_points.clear();
  canvas.drawing_bezier = false;
}

void PlantoraApp::handle_keyboard(ui::Shell& shell) {
  KeyboardRequests req = keyboard_requests(read_keyboard_input(shell),
                                           canvas.selected_id.has_value(), !clipboard.empty());
  if (req.tool)
    canvas_settings.tool = *req.tool;
  if (req.save)
    save_project();
  if (req.open)
    run_discarding({DiscardingCommand::Kind::Open}, shell);
  if (req.undo)
    perform_undo();
  if (req.redo)
    perform_redo();
  // A cut copies first and deletes last, and only what it could copy.
  if (req.copy && !copy_selected(shell))
    req.remove = false;
  // The paste keystroke counts only while the system clipboard holds text, and it is read only
  // now that a paste would follow: reading it is a round trip to another program.
  if (req.paste && system_clipboard_holds_text(shell))
    paste();
  if (req.remove)
    delete_selected();
  // Each as its menu item would be enabled at that moment.
  const auto enabled = [this](MenuEntry EditMenu::*entry) {
    return (edit_menu(*this).*entry).enabled;
  };
  if (req.lock && enabled(&EditMenu::lock))
    lock_selected(true);
  if (req.unlock && enabled(&EditMenu::unlock))
    lock_selected(false);
  if (req.group && enabled(&EditMenu::group))
    group_selected();
  if (req.ungroup && enabled(&EditMenu::ungroup))
    ungroup_selected();
  // Last: the frame's edits land in the project before it may go.
  if (req.new_project)
    run_discarding({DiscardingCommand::Kind::NewProject}, shell);
}

void PlantoraApp::expire_status() {
  if (status_message_expired(status, clock().now()))
    status.reset();
}

void PlantoraApp::show_configuration_panel_area(ui::Shell& shell, float top, float height) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float left_taken = properties_panel_open ? panel_widths.properties : 0.0f;
  const float max_width = std::max(CONFIGURATION_MIN_WIDTH, vp->Size.x - left_taken);
  const float width = std::clamp(panel_widths.configuration, CONFIGURATION_MIN_WIDTH, max_width);
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x - width, top));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::SetNextWindowSizeConstraints(ImVec2(CONFIGURATION_MIN_WIDTH, height),
                                      ImVec2(max_width, height));
  if (begin_panel("Configuration##panel", SIDE_PANEL_FLAGS)) {
    panel_widths.configuration = ImGui::GetWindowWidth();
    probe_item("configuration/panel");
    // Before the canvas: a configuration applied here shows on the canvas in this frame.
    const std::uint64_t floors_before = project.floors_revision();
    if (const auto delay = json_editor.show(project, canvas.selected_id, clock()))
      shell.request_repaint_after(*delay);
    // The bars and the properties panel, drawn before, show the floors as they were; an apply
    // that ends its delay comes with no input that would draw them again.
    if (project.floors_revision() != floors_before)
      shell.request_repaint();
  }
  ImGui::End();
}

void PlantoraApp::show_canvas_area(float left, float top, float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(left, top));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  if (begin_panel("##canvas_area", FIXED_PANEL_FLAGS)) {
    probe_item("canvas/area");
    ui::show_canvas_panel(project, canvas, canvas_settings, history);
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
}

void PlantoraApp::reset_canvas() {
  canvas = ui::CanvasState{};
  canvas.layers = env_.canvas_layers;
  canvas.uuids = &uuids();
  canvas.background_ports = {background_worker_.get(), env_.textures};
}

bool PlantoraApp::stop_background_loading(std::chrono::milliseconds limit) {
  if (!background_worker_)
    return true;
  background_worker_->stop();
  return background_worker_->wait_idle(limit);
}

void PlantoraApp::run_zoom_requests() {
  if (zoom_to_fit_requested) {
    zoom_to_fit_requested = false;
    ui::zoom_to_fit(canvas, project.current_floor());
  }
  if (zoom_to_selection_requested) {
    zoom_to_selection_requested = false;
    ui::zoom_to_selection(canvas, project.current_floor());
  }
}

} // namespace plantora::app
