#pragma once
// Everything the canvas remembers between frames, and the canvas's frame logic. Nothing here needs
// a GUI context: input arrives as an InputFrame and painting goes through a Painter.

#include "document/floor.hpp"
#include "drawing/history.hpp"
#include "drawing/shape.hpp"
#include "imaging/background_loader.hpp"
#include "ui/canvas/background_texture.hpp"
#include "ui/canvas/canvas_settings.hpp"
#include "ui/canvas/floor_access.hpp"
#include "ui/canvas/layer_split.hpp"
#include "ui/input/imgui_input.hpp"
#include "ui/input/input_frame.hpp"
#include "ui/paint/layer_cache.hpp"
#include "ui/paint/painter.hpp"
#include "ui/screen_geometry.hpp"
#include "util/uuid.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace plantora::ui {

enum class DragMode : std::uint8_t { Idle, Drawing, Moving, Resizing, Rotating };

// The drags that change the selection in place, whose run of elements is painted live.
inline bool keeps_run_live(DragMode mode) {
  return mode == DragMode::Moving || mode == DragMode::Resizing || mode == DragMode::Rotating;
}

// The handle a drag holds: the eight resize handles (corners, then edges), the rotate handle, or
// none. The byte values 0 to 9 are those the handles are known by.
enum class Handle : std::uint8_t {
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  Top,
  Bottom,
  Left,
  Right,
  Rotate,
  None,
};

inline constexpr float MIN_ZOOM = 0.1f;
inline constexpr float MAX_ZOOM = 10.0f;

struct CanvasState {
  std::optional<std::string> selected_id;
  std::unordered_set<std::string> selected_ids;
  std::vector<drawing::Point2> polygon_points;
  std::vector<drawing::Point2> bezier_points;
  bool drawing_polygon = false;
  bool drawing_bezier = false;
  DragMode drag_mode = DragMode::Idle;
  Handle active_handle = Handle::None;
  std::optional<Vec2> drag_start;
  std::optional<drawing::Element> drag_original;
  // Copies of the moved elements taken at a move's start, one per selected element, in floor
  // order: the end of the move records every one of them that changed.
  std::vector<drawing::Element> drag_moved_originals;
  // Where each of them stood in the floor, and the floor's size and the selection's at the start:
  // while they hold, a drag frame moves these without looking through the whole floor.
  std::vector<std::size_t> drag_moved_indices;
  std::size_t drag_floor_size = 0;
  std::size_t drag_selection_size = 0;
  // The tool that started the drag under way; another tool ends it (end_drag).
  Tool drag_tool = Tool::Select;
  Vec2 pan;
  float zoom = 1.0f;
  float scale = 1.0f;
  Vec2 origin;
  std::optional<ScreenRect> canvas_rect;
  bool show_minimap = true;
  float minimap_size = 150.0f;
  // The background picture of the floor shown last: set together on a load, cleared together.
  std::optional<TextureHandle> background_texture;
  std::optional<std::string> background_path; // what the texture was loaded from
  std::optional<Vec2> background_size;        // floor units
  // The loading worker and the textures; the owner sets them. Not owned.
  BackgroundPorts background_ports;
  imaging::BackgroundLoader background_loader;
  // The floor shown last names a picture that is still being loaded; nothing is drawn for it.
  bool background_loading = false;

  // Pointer bookkeeping of the toolkit adapter for the canvas and the minimap areas.
  PointerTracker canvas_pointer;
  PointerTracker minimap_pointer;
  // Ids of drawn lines and paths; the owner sets it before the Line or Bezier tool runs. Not owned.
  util::UuidSource* uuids = nullptr;
  // Retained layers of the canvas and the minimap; everything is painted every frame when none
  // is set. Not owned.
  LayerCache* layers = nullptr;
  // The split of the last `paint`, which the minimap of the same frame reuses, and the next
  // `paint` too while nothing it was made from changed.
  mutable LayerSplitCache layer_split;

  // --- View (view.cpp) ---
  // Computes this frame's scale and origin for the canvas rectangle `r` and stores all three.
  void update_view(const ScreenRect& r, const document::Floor& floor);
  // Input that divides by the scale, and painting that depends on it, run only while it holds.
  bool view_usable() const;
  drawing::Point2 canvas_point(Vec2 screen) const;
  drawing::Point2 snapped_canvas_point(Vec2 screen, const CanvasSettings& settings) const;
  Vec2 to_screen(drawing::Point2 p) const;
  // The floor point under a screen position for callers outside the canvas (sensor placement);
  // none while the view is unusable or the point would not be finite.
  std::optional<drawing::Point2> floor_point_at(Vec2 screen) const;

  // --- Frame (canvas_state.cpp) ---
  // One frame without the toolkit: view, painting, then input. `in` is the canvas area's input.
  void show(const ScreenRect& r, const InputFrame& in, Painter& painter, document::Floor& floor,
            const CanvasSettings& settings, drawing::History& history);
  // `floor_revision`, when the floor's owner numbers its writes, lets the split of the frame
  // before stand while the number does.
  void paint(Painter& painter, const document::Floor& floor, const CanvasSettings& settings,
             const InputFrame& in,
             std::optional<std::uint64_t> floor_revision = std::nullopt) const;
  // Takes the floor for writing only where the input changes it. On a floor its owner numbers,
  // what a drag of the selection writes lies in the live run, so the split stands through it.
  void handle_input(const InputFrame& in, FloorAccess floor, const CanvasSettings& settings,
                    drawing::History& history);
  // The view's and the tools' part of it.
  void handle_tools(const InputFrame& in, FloorAccess floor, const CanvasSettings& settings,
                    drawing::History& history);
  // False when `handle_input` would change nothing, neither the floor nor this state.
  bool input_can_act(const InputFrame& in) const;
  // Ends the drag under way: a move, resize or rotation as its release would (snapped, recorded),
  // a rectangle or line being drawn without making anything.
  void end_drag(FloorAccess floor, const CanvasSettings& settings, drawing::History& history);
  // Drops the drag under way without ending it, for a floor that is gone.
  void forget_drag();

  // --- Background picture (background.cpp) ---
  void clear_background();
  // Loads the floor's picture when its path differs from the one loaded, away from the UI
  // thread: the picture shows in the first frame after it has arrived. Failures are logged.
  void load_background(const document::Floor& floor);
  void paint_background(Painter& painter) const;

  // --- Painting (element_painting.cpp, previews.cpp) ---
  void draw_element(Painter& painter, const drawing::Element& element) const;
  void draw_previews(Painter& painter, const CanvasSettings& settings, const InputFrame& in) const;

  // --- Drawing tools (drawing_tools.cpp) ---
  void handle_drag_tool(const InputFrame& in, FloorAccess floor, const CanvasSettings& settings,
                        drawing::History& history);
  void handle_polygon_tool(const InputFrame& in, FloorAccess floor, const CanvasSettings& settings,
                           drawing::History& history);
  void handle_bezier_tool(const InputFrame& in, FloorAccess floor, const CanvasSettings& settings,
                          drawing::History& history);
  void finish_bezier(FloorAccess floor, drawing::History& history);

  // --- Select tool (select_tool.cpp) ---
  // Keeps the primary a member of the set; `additive` toggles membership (Shift+click).
  void select(const std::string& id, bool additive);
  void handle_select_tool(const InputFrame& in, FloorAccess floor, const CanvasSettings& settings,
                          drawing::History& history);
  // Index of the topmost visible element under a floor point.
  std::optional<std::size_t> topmost_hit(const document::Floor& floor, drawing::Point2 p) const;
  // The handle of the primary rectangle under a screen position.
  std::optional<Handle> handle_at(const document::Floor& floor, Vec2 screen) const;
  // A move keeps a copy of every selected element and records one Modify per changed element.
  void copy_moved_elements(const document::Floor& floor);
  void move_selection(FloorAccess floor, float dx, float dy) const;
  bool moved_indices_hold(const document::Floor& floor) const;
  void record_moved_elements(const document::Floor& floor, drawing::History& history);
};

} // namespace plantora::ui
