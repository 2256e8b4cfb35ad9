// The Rectangle, Line, Polygon and Bezier tools.

#include "ui/canvas/canvas_state.hpp"
#include "ui/canvas/view_math.hpp"
#include "util/uuid.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace plantora::ui {
namespace {

// Both sides of a drawn rectangle, and the length of a drawn line, must exceed this size, or
// nothing is created.
constexpr float MIN_DRAWN_SIZE = 5.0f;     // floor units
// Divided by the scale where it is used: at scale 2, the closing click must land within 7.5 floor
// units of the first point.
constexpr float CLOSE_DISTANCE_PX = 15.0f; // closing click of a polygon

const drawing::Color ROOM_FILL{30, 30, 58, 255};
const drawing::Color ROOM_STROKE{74, 74, 122, 255};

// Names are numbered from the element count, so a floor holding 3 elements gets "Room 4".
drawing::Element room(const document::Floor& floor, drawing::Shape shape) {
  drawing::Element e;
  e.id = floor.next_room_id();
  e.name = "Room " + std::to_string(floor.elements.size() + 1);
  e.shape = std::move(shape);
  e.style = {ROOM_FILL, ROOM_STROKE, 2.0f};
  return e;
}

// The owner of the canvas state hands in the source (the app's environment, or a test's).
std::string new_uuid(const CanvasState& state) {
  assert(state.uuids != nullptr && "the canvas state needs a UUID source");
  return state.uuids->new_v4();
}

float distance(drawing::Point2 a, drawing::Point2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

// Records the new element, appends it and makes it the primary selection. A shape that is not
// finite everywhere (an extreme view) is dropped, since it could never be saved.
static void add_created(CanvasState& state, FloorAccess floor, drawing::History& history,
                        drawing::Element element) {
  if (!is_finite(element.shape)) {
    return;
  }
  // The history gets a clone and the floor gets the element itself. The id is copied first because
  // the element is moved into the floor.
  history.push(drawing::Action::add(element.clone(), floor.read().id));
  std::string id = element.id;
  floor.write().add_element(std::move(element));
  state.selected_id = std::move(id);
}

void CanvasState::handle_drag_tool(const InputFrame& in, FloorAccess floor,
                                   const CanvasSettings& settings, drawing::History& history) {
  // The press stores the screen position and the tool. `drag_tool` is what lets handle_tools end
  // this drag when the tool changes.
  if (in.drag_started && in.interact_pos) {
    drag_start = in.interact_pos;
    drag_mode = DragMode::Drawing;
    drag_tool = settings.tool;
  }
  // Between the press and the release this method does nothing more; only the release of a Drawing
  // drag creates anything.
  if (!(in.drag_stopped && drag_mode == DragMode::Drawing)) {
    return;
  }
  // Both ends are converted at release. If the view is unusable then, nothing is created, but the
  // drag is still cleared below.
  if (drag_start && in.interact_pos && view_usable()) {
    if (settings.tool == Tool::Rectangle) {
      const drawing::Point2 a = canvas_point(*drag_start);
      const drawing::Point2 b = canvas_point(*in.interact_pos);
      // The corners are put in order, so dragging in any direction gives a positive width and
      // height.
      drawing::Point2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
      drawing::Point2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
      if (settings.snap_to_grid) {
        lo = {snap_coordinate(lo.x, settings.grid_size), snap_coordinate(lo.y, settings.grid_size)};
        hi = {snap_coordinate(hi.x, settings.grid_size), snap_coordinate(hi.y, settings.grid_size)};
      }
      // The size test runs after snapping, since snapping can shrink a drag. The comparison is
      // strict, so a 5 × 5 rectangle is rejected.
      if (hi.x - lo.x > MIN_DRAWN_SIZE && hi.y - lo.y > MIN_DRAWN_SIZE) {
        add_created(*this, floor, history,
                    room(floor.read(), drawing::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}));
      }
    } else {
      const drawing::Point2 start = snapped_canvas_point(*drag_start, settings);
      const drawing::Point2 end = snapped_canvas_point(*in.interact_pos, settings);
      if (distance(start, end) > MIN_DRAWN_SIZE) {
        drawing::Element e;
        e.id = "line_" + new_uuid(*this);
        e.name = "Line";
        e.shape = drawing::Line{start, end};
        e.style = {std::nullopt, ROOM_STROKE, 3.0f};
        add_created(*this, floor, history, std::move(e));
      }
    }
  }
  // The drag is cleared on every release of a Drawing drag, whether or not an element was made.
  drag_start.reset();
  drag_mode = DragMode::Idle;
}

void CanvasState::handle_polygon_tool(const InputFrame& in, FloorAccess floor,
                                      const CanvasSettings& settings, drawing::History& history) {
  if (in.clicked && in.interact_pos && view_usable()) {
    const drawing::Point2 p = snapped_canvas_point(*in.interact_pos, settings);
    // A click near the first point closes the polygon once it has at least three points. The
    // closing click adds no vertex.
    if (drawing_polygon && polygon_points.size() > 2 &&
        distance(p, polygon_points.front()) < CLOSE_DISTANCE_PX / scale) {
      add_created(*this, floor, history, room(floor.read(), drawing::Polygon{polygon_points}));
      polygon_points.clear();
      drawing_polygon = false;
      return;
    }
    // The first click starts a new polygon, dropping points left from before.
    if (!drawing_polygon) {
      drawing_polygon = true;
      polygon_points.clear();
    }
    // A non-finite point is skipped, but the polygon stays started.
    if (is_finite(p)) {
      polygon_points.push_back(p);
    }
  }
  // Cancelling is checked after the click, so a right-click or Escape in the same frame discards
  // everything, including a point just added.
  if (in.secondary_clicked || in.escape_pressed) {
    polygon_points.clear();
    drawing_polygon = false;
  }
}

void CanvasState::handle_bezier_tool(const InputFrame& in, FloorAccess floor,
                                     const CanvasSettings& settings, drawing::History& history) {
  if (in.clicked && in.interact_pos && view_usable()) {
    if (!drawing_bezier) {
      drawing_bezier = true;
      bezier_points.clear();
    }
    const drawing::Point2 p = snapped_canvas_point(*in.interact_pos, settings);
    if (is_finite(p)) {
      bezier_points.push_back(p);
    }
  }
  // A double-click finishes the path only once there are at least four points; with fewer, the
  // points stay and drawing goes on.
  if (in.double_clicked && drawing_bezier && bezier_points.size() > 3) {
    finish_bezier(floor, history);
  }
  // A right-click finishes the path when there are enough points, and otherwise discards them.
  if (in.secondary_clicked) {
    if (drawing_bezier && bezier_points.size() > 3) {
      finish_bezier(floor, history);
    } else {
      bezier_points.clear();
      drawing_bezier = false;
    }
  }
  // Escape always discards the points. After a finish in the same frame they are already empty.
  if (in.escape_pressed) {
    bezier_points.clear();
    drawing_bezier = false;
  }
}

void CanvasState::finish_bezier(FloorAccess floor, drawing::History& history) {
  const std::size_t n = bezier_points.size();
  if (n > 3) {
    drawing::Path path;
    path.segments.push_back(drawing::MoveTo{bezier_points[0]});
    // Point 0 starts the path and each following triple (control1, control2, end) makes one cubic.
    // Points after the last full triple are dropped: n=6 gives (6−4)/3 = 0, so one cubic and
    // points 4 and 5 unused; n=7 gives two cubics.
    for (std::size_t k = 0; k <= (n - 4) / 3; ++k) {
      path.segments.push_back(drawing::CubicTo{bezier_points[3 * k + 1], bezier_points[3 * k + 2],
                                               bezier_points[3 * k + 3]});
    }
    drawing::Element e;
    e.id = "path_" + new_uuid(*this);
    e.name = "Path";
    e.shape = std::move(path);
    e.style = {std::nullopt, ROOM_STROKE, 2.0f};
    add_created(*this, floor, history, std::move(e));
  }
  // The points are cleared even when there were too few to make a path.
  bezier_points.clear();
  drawing_bezier = false;
}

} // namespace plantora::ui
