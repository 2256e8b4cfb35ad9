#pragma once
// The application object: owns every piece of state of the UI thread.

#include "app/shown_floor.hpp"
#include "app/unsaved_question.hpp"
#include "app/window_fit.hpp"
#include "document/change_detector.hpp"
#include "document/project.hpp"
#include "document/unsaved_changes.hpp"
#include "drawing/history.hpp"
#include "drawing/shape.hpp"
#include "imaging/background_worker.hpp"
#include "imaging/raster_codec.hpp"
#include "imaging/svg_renderer.hpp"
#include "preview/connection_test.hpp"
#include "preview/preview_state.hpp"
#include "preview/sensor_type.hpp"
#include "preview/tcp_connector.hpp"
#include "ui/canvas/background_texture.hpp"
#include "ui/canvas/canvas_settings.hpp"
#include "ui/canvas/canvas_state.hpp"
#include "ui/json_editor/json_editor_state.hpp"
#include "ui/paint/layer_cache.hpp"
#include "ui/ports/file_dialogs.hpp"
#include "ui/ports/shell.hpp"
#include "ui/preview/retained_preview_area.hpp"
#include "util/clock.hpp"
#include "util/uuid.hpp"
#include "util/wall_clock.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plantora::app {

// What start-up hands the application: the outside world as ports. `main` wires the real ones,
// tests their own. None is owned; each outlives the app. A port left unset falls back to the
// system's own (clocks, UUIDs) or to nothing (dialogs answer "cancelled"). The clipboard and the
// default URL handler belong to the window and come with each frame's `ui::Shell`.
struct AppEnvironment {
  util::Clock* clock = nullptr; // monotonic: status expiry, auto-save delay
  // "plantora/recent_files.json" under the roaming folder, or none when that folder is unknown.
  std::optional<std::filesystem::path> recent_files_path;
  // Retained canvas and Live Preview layers of the real window; none paints everything every
  // frame.
  ui::LayerCache* canvas_layers = nullptr;
  const util::WallClock* wall_clock = nullptr; // calendar time of saved archives
  util::UuidSource* uuids = nullptr;           // group ids, drawn lines and paths
  ui::FileDialogs* file_dialogs = nullptr;     // native open and save dialogs
  // SVG rendering and PNG/JPEG coding for the exports and background pictures, and the window's
  // textures for the latter. Without them PNG and PDF exports fail and no picture is shown.
  const imaging::SvgRenderer* svg_renderer = nullptr;
  const imaging::RasterCodec* raster_codec = nullptr;
  ui::TexturePort* textures = nullptr;
  // How background pictures are loaded, on threads of their own that may outlive the app (hence
  // shared). None: within the frame, with the renderer and codec above (for tests).
  std::shared_ptr<const imaging::BackgroundMethod> background_method = nullptr;
};

// Widths of the side panels; the user drags their inner edges. UI memory of the run only.
struct PanelWidths {
  float properties = 200.0f;
  float configuration = 350.0f;
};

class PlantoraApp {
public:
  explicit PlantoraApp(AppEnvironment env);

  // One frame; called between ImGui::NewFrame and ImGui::Render.
  void update(ui::Shell& shell);

  // Status line.
  void set_status(std::string message);
  // A command's failure: the status and an error record of "plantora::app" with the same text.
  void report_error(const std::string& message);

  // Edit commands (edit_commands.cpp).
  void perform_undo();
  void perform_redo();
  // False when the selection could not be copied (memory ran out): a cut then deletes nothing.
  bool copy_selected(ui::Shell& shell);
  void paste();
  void delete_selected();
  bool any_selected_locked() const;
  bool any_selected_unlocked() const;
  bool any_selected_grouped() const;
  void lock_selected(bool locked);
  void group_selected();
  void ungroup_selected();
  // `selected_id` present or `selected_ids` not empty.
  bool something_selected() const;

  // Floor commands (floor_commands.cpp). Removes the current floor with all that belongs to it:
  // its configuration floor, history steps and readings, the selection and a drag under way;
  // only with two floors or more.
  void delete_current_floor();

  // File commands (file_commands.cpp).
  void new_project();
  void open_project();
  void open_project_from_path(const std::filesystem::path& path);
  void save_project();
  void save_project_to_path(const std::filesystem::path& path);
  void save_project_as();
  void clear_recent_files();
  void save_recent_files();
  // New Project, Open, a recent file and Exit as the user asks for them: at once while the
  // project holds nothing unsaved, otherwise once "Save changes to …?" has been answered.
  void run_discarding(DiscardingCommand command, ui::Shell& shell);

  // Imports (import_commands.cpp, background_commands.cpp).
  void import_svg_as_elements();
  void import_background();
  void clear_background();

  // Exports (export_commands.cpp).
  void export_svg();
  void export_png();
  void export_pdf();
  void export_json();

  document::Project project;
  ui::CanvasState canvas;
  ui::json_editor::JsonEditorState json_editor;
  drawing::History history;
  std::vector<drawing::Element> clipboard;
  std::optional<std::filesystem::path> current_file;
  std::optional<std::pair<std::string, util::Instant>> status;
  std::vector<std::filesystem::path> recent_files;
  ui::CanvasSettings canvas_settings;
  // Changes the current file does not hold (file_commands.cpp marks what was saved or opened).
  document::UnsavedChanges unsaved_changes;
  // The command waiting for the answer to "Save changes to …?"; the question shows meanwhile.
  std::optional<DiscardingCommand> unsaved_question;

  bool properties_panel_open = true;
  bool layers_window_open = false;
  bool shortcuts_window_open = false;
  bool dark_mode = true;
  bool zoom_to_fit_requested = false;
  bool zoom_to_selection_requested = false;
  bool about_window_open = false;
  bool auto_save = true;
  // Auto-save bookkeeping (autosave.cpp); survives New Project, Open and Save. Every change that
  // `autosave_changes` notices moves the generation on; the step arms when the generation differs
  // from the one it saw last.
  std::uint64_t autosave_last_generation = 0;
  std::optional<util::Instant> autosave_dirty_since;
  document::ProjectChangeDetector autosave_changes;
  std::uint64_t autosave_generation = 0;

  PanelWidths panel_widths;

  // Sensors: the Add Sensor dialog (sensor_dialogs.cpp).
  bool add_sensor_dialog_open = false;
  std::optional<preview::SensorType> add_sensor_type;
  std::optional<std::string> sensor_room_id;
  std::string sensor_url_input;
  std::string sensor_unit_input;
  std::string sensor_type_key;
  std::string sensor_headers_input;
  std::string sensor_entity_input;
  bool sensor_use_ha = false;
  std::optional<preview::ConnectionTestOutcome> sensor_test_result;
  bool sensor_test_running = false;
  // The Configure Home Assistant dialog.
  bool ha_config_dialog_open = false;
  std::string ha_url_input;
  std::string ha_token_input;
  // The live preview (live_preview_window.cpp).
  preview::PreviewState preview;

  // Sensor commands: Preview menu and "Open Preview"; Settings menu; the dialogs' effects.
  void open_preview_window();
  void open_ha_config_dialog();
  void apply_add_sensor(bool add_requested, bool cancel_requested);
  void apply_ha_config(bool save_requested, bool cancel_requested);
  // Runs the connection test of the Add Sensor dialog to its end, on this thread.
  void run_sensor_connection_test();

  // Fetch runs make their HTTP clients here; without a factory a run fetches nothing.
  void use_http_clients(preview::HttpClientFactory factory) { http_clients_ = std::move(factory); }
  // The connection test's TCP (not owned); without one the test reports a failed connection.
  void use_tcp_connector(preview::TcpConnector& connector) { tcp_connector_ = &connector; }
  // At exit: tells a running fetch to stop and waits for it at most `limit`; true when none runs.
  bool stop_fetch_worker(std::chrono::milliseconds limit = std::chrono::seconds(1));
  // At exit: stops the background picture's load and waits for its thread at most `limit`; true
  // when none runs.
  bool stop_background_loading(std::chrono::milliseconds limit = std::chrono::seconds(1));

  const util::Clock& clock() const {
    if (env_.clock)
      return *env_.clock;
    return fallback_clock_;
  }

  const util::WallClock& wall_clock() const {
    if (env_.wall_clock)
      return *env_.wall_clock;
    return fallback_wall_clock_;
  }

  // Group ids and the ids of drawn lines and paths.
  util::UuidSource& uuids() { return env_.uuids ? *env_.uuids : system_uuids_; }

private:
  void load_recent_files();
  // Before undo or redo takes the newest action of `stack`: makes its floor the current one.
  void show_floor_of_next(const std::deque<drawing::Action>& stack);
  // When another floor has become current since the last look: the drag under way ends on the
  // floor it began on, and the selection and the points of a polygon or path being drawn, made
  // there, are emptied.
  void follow_current_floor();
  void handle_keyboard(ui::Shell& shell);
  void run_discarding_now(const DiscardingCommand& command, ui::Shell& shell);
  void answer_unsaved_question(ui::Shell& shell);
  void expire_status();
  void show_configuration_panel_area(ui::Shell& shell, float top, float height);
  void show_canvas_area(float left, float top, float width, float height);
  void run_zoom_requests();
  void run_autosave();
  // A fresh canvas state wired to the app's layers and UUID source.
  void reset_canvas();
  // New Project and Open: the project, its text, the canvas, the history and the current file.
  void replace_project(document::Project next, std::optional<std::filesystem::path> file);
  void handle_sensor_placement();
  void show_sensor_dialogs();
  void show_live_preview(ui::Shell& shell);
  // The Live Preview's drawing, kept between frames in the retained layers.
  ui::RetainedPreviewArea preview_area_;
  std::vector<std::string> preview_errors_; // this frame's copy of the error list
  OpenedWindowFitter window_fitter_;
  // The floor the selection belongs to; none until the first look.
  std::optional<ShownFloor> selection_floor_;

  AppEnvironment env_;
  util::SteadyClock fallback_clock_;
  util::SystemWallClock fallback_wall_clock_;
  util::SystemUuidSource system_uuids_;
  preview::HttpClientFactory http_clients_;
  preview::TcpConnector* tcp_connector_ = nullptr;
  // Loads the canvas's background pictures; none without the means to load them.
  std::unique_ptr<imaging::BackgroundWorker> background_worker_;
  bool background_waker_set_ = false;
};

} // namespace plantora::app
