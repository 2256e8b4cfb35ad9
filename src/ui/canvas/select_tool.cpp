// The Select tool: picking, moving, resizing, rotating, and the history entry of a drag.

#include "document/element_locks.hpp"
#include "ui/canvas/canvas_state.hpp"
#include "ui/canvas/handles.hpp"
#include "ui/canvas/snapping.hpp"
#include "ui/canvas/view_math.hpp"

#include <cmath>
#include <numbers>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace plantora::ui {
namespace {

constexpr float MIN_RESIZED_SIZE = 10.0f; // floor units

float distance(Vec2 a, Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// New x, y, width, height for resize handle `handle` dragged to (px, py); the sizes it changes
// must stay above the minimum.
std::optional<drawing::Rect> resized(const drawing::Rect& r, Handle handle, float px, float py) {
  drawing::Rect n = r;
  bool changes_w = true, changes_h = true;
  switch (handle) {
  case Handle::TopLeft:
    // The dragged corner or edge goes to the pointer and the opposite side stays put. Example:
    // TopLeft on {0, 0, 100, 50} dragged to (20, 10) gives {20, 10, 80, 40}.
    n = {px, py, r.x + r.width - px, r.y + r.height - py};
    break;
  case Handle::TopRight:
    n = {r.x, py, px - r.x, r.y + r.height - py};
    break;
  case Handle::BottomLeft:
    n = {px, r.y, r.x + r.width - px, py - r.y};
    break;
  case Handle::BottomRight:
    n = {r.x, r.y, px - r.x, py - r.y};
    break;
  case Handle::Top:
    n = {r.x, py, r.width, r.y + r.height - py}, changes_w = false;
    break;
  case Handle::Bottom:
    n = {r.x, r.y, r.width, py - r.y}, changes_w = false;
    break;
  case Handle::Left:
    n = {px, r.y, r.x + r.width - px, r.height}, changes_h = false;
    break;
  case Handle::Right:
    n = {r.x, r.y, px - r.x, r.height}, changes_h = false;
    break;
  // Rotate, None and any other value give no rectangle.
  default:
    return std::nullopt;
  }
  // The test is negated, so NaN sizes fail too. Dragging a handle past the opposite side gives a
  // negative size, which is refused rather than flipped.
  if ((changes_w && !(n.width > MIN_RESIZED_SIZE)) ||
      (changes_h && !(n.height > MIN_RESIZED_SIZE))) {
    return std::nullopt;
  }
  if (!is_finite(drawing::Shape(n))) {
    return std::nullopt;
  }
  return n;
}

} // namespace

void CanvasState::select(const std::string& id, bool additive) {
  // Additive selection toggles the id. Removing the current id moves selected_id to whichever id
  // the set yields first, or clears it if the set is empty.
  if (additive) {
    if (selected_ids.erase(id) > 0) {
      if (selected_id == id) {
        selected_id =
            selected_ids.empty() ? std::nullopt : std::optional<std::string>(*selected_ids.begin());
      }
    } else {
      selected_ids.insert(id);
      selected_id = id;
    }
    return;
  }
  // Pressing an id that is already selected, without Shift, keeps the whole set, so pressing any
  // member of a multi-selection drags all of them.
  if (!selected_ids.contains(id)) {
    selected_ids.clear();
    selected_ids.insert(id);
  }
  selected_id = id;
}

std::optional<std::size_t> CanvasState::topmost_hit(const document::Floor& floor,
                                                    drawing::Point2 p) const {
  const std::vector<const drawing::Element*> visible = floor.visible_elements();
  // The walk runs from the last visible element back, so the one painted on top wins.
  for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
    const drawing::Element& e = **it;
    drawing::Point2 q = p;
    if (is_rotated(e.rotation)) {
      // The point is turned by the negative rotation into the element's unrotated frame, where
      // contains_point applies.
      q = rotate_about(p, e.shape.center(), -e.rotation);
    }
    if (e.shape.contains_point(q.x, q.y)) {
      // The pointer difference from floor.elements.data() gives an index into floor.elements, not
      // into the visible list.
      return static_cast<std::size_t>(&e - floor.elements.data());
    }
  }
  return std::nullopt;
}

std::optional<Handle> CanvasState::handle_at(const document::Floor& floor, Vec2 screen) const {
  if (!selected_id) {
    return std::nullopt;
  }
  const drawing::Element* e = find_element(floor, *selected_id);
  if (e == nullptr) {
    return std::nullopt;
  }
  const auto* r = std::get_if<drawing::Rect>(&e->shape.kind);
  if (r == nullptr) {
    return std::nullopt;
  }
  const RectHandles h = rect_handles(*e, *r, scale, origin);
  // The rotate handle is tested before the resize handles, so it wins where they overlap.
  if (distance(screen, h.rotate) < ROTATE_GRAB_RADIUS) {
    return Handle::Rotate;
  }
  // A rotated rectangle's corners are tried in the order of its rotated corners (top-left,
  // top-right, bottom-right, bottom-left); its edge midpoints are drawn but cannot be grabbed.
  static constexpr Handle unrotated_order[] = {
      Handle::TopLeft, Handle::TopRight, Handle::BottomLeft, Handle::BottomRight,
      Handle::Top,     Handle::Bottom,   Handle::Left,       Handle::Right};
  static constexpr Handle rotated_order[] = {Handle::TopLeft, Handle::TopRight, Handle::BottomRight,
                                             Handle::BottomLeft};
  const std::span<const Handle> order =
      h.rotated ? std::span<const Handle>(rotated_order) : unrotated_order;
  // The first handle within the grab radius wins, in the order above.
  for (const Handle handle : order) {
    if (distance(screen, h.resize[std::to_underlying(handle)]) < RESIZE_GRAB_RADIUS) {
      return handle;
    }
  }
  return std::nullopt;
}

void CanvasState::handle_select_tool(const InputFrame& in, FloorAccess access,
                                     const CanvasSettings& settings, drawing::History& history) {
  // Picking and selecting only read; the floor is taken for writing where an element changes.
  const document::Floor& floor = access.read();
  const bool usable = view_usable();
  // This flag keeps the frame that grabs a handle from also applying a resize or rotation below.
  bool grabbed_handle = false;

  if (in.drag_started && in.interact_pos && usable) {
    const Vec2 p = *in.interact_pos;
    // Handles of the selected rectangle are tried before any element, so a handle can be grabbed
    // even where it lies over another element.
    if (const auto handle = handle_at(floor, p)) {
      drag_start = p;
      active_handle = *handle;
      // This snapshot is what end_drag compares against to decide whether to record a modify
      // action.
      drag_original = find_element(floor, *selected_id)->clone();
      drag_mode = *handle == Handle::Rotate ? DragMode::Rotating : DragMode::Resizing;
      drag_tool = Tool::Select;
      grabbed_handle = true;
    } else if (const auto hit = topmost_hit(floor, canvas_point(p))) {
      const drawing::Element& e = floor.elements[*hit];
      drag_original = e.clone();
      const std::string id = e.id;
      select(id, in.shift);
      const drawing::Element* first = find_element(floor, id);
      if (first->group_id) {
        for (const drawing::Element& other : floor.elements) {
          // The pressed element stays as `select` left it: Shift can take it out of the set.
          if (other.group_id == first->group_id && other.id != id) {
            selected_ids.insert(other.id);
          }
        }
      }
      // The originals are copied only after the group members are added, so every element that
      // moves can be recorded at the end.
      copy_moved_elements(floor);
      drag_start = p;
      drag_mode = DragMode::Moving;
      drag_tool = Tool::Select;
    } else if (!in.shift) {
      selected_id.reset();
      selected_ids.clear();
    }
  }

  if (in.dragged && usable && !grabbed_handle) {
    if (drag_mode == DragMode::Moving) {
      // The screen delta is divided by scale to give floor units. A zero scale gives non-finite
      // values, and that frame is skipped.
      const float dx = in.drag_delta.x / scale;
      const float dy = in.drag_delta.y / scale;
      if (std::isfinite(dx) && std::isfinite(dy)) {
        move_selection(access, dx, dy);
      }
    } else if (drag_mode == DragMode::Resizing && selected_id && active_handle != Handle::None &&
               in.interact_pos) {
      const drawing::Element* e = find_element(floor, *selected_id);
      // Locked elements are neither resized nor rotated.
      if (e != nullptr && !document::ElementLocks(floor).holds(*e)) {
        if (const auto* r = std::get_if<drawing::Rect>(&e->shape.kind)) {
          const drawing::Point2 p = canvas_point(*in.interact_pos);
          // The floor is taken for writing only when the rectangle actually changes.
          if (auto n = resized(*r, active_handle, p.x, p.y); n && !(*n == *r)) {
            std::get<drawing::Rect>(access.write(*e).shape.kind) = *n;
          }
        }
      }
    } else if (drag_mode == DragMode::Rotating && selected_id && in.interact_pos) {
      const drawing::Element* e = find_element(floor, *selected_id);
      if (e != nullptr && !document::ElementLocks(floor).holds(*e)) {
        const drawing::Point2 p = canvas_point(*in.interact_pos);
        const drawing::Point2 c = e->shape.center();
        // atan2 gives 0 for a pointer straight to the right of the centre. Adding pi/2 makes a
        // pointer straight above the centre give 0, which matches the rotate handle's place above
        // the top edge.
        const float rotation = std::atan2(p.y - c.y, p.x - c.x) + std::numbers::pi_v<float> / 2.0f;
        if (std::isfinite(rotation) && rotation != e->rotation) {
          access.write(*e).rotation = rotation;
        }
      }
    }
  }

  if (in.drag_stopped) {
    // Ending the drag sets drag_mode back to Idle, which the click test below requires.
    end_drag(access, settings, history);
  }

  if (in.clicked && drag_mode == DragMode::Idle && in.interact_pos && usable) {
    if (const auto hit = topmost_hit(floor, canvas_point(*in.interact_pos))) {
      select(floor.elements[*hit].id, in.shift);
    } else if (!in.shift) {
      selected_id.reset();
      selected_ids.clear();
    }
  }
}

void CanvasState::end_drag(FloorAccess access, const CanvasSettings& settings,
                           drawing::History& history) {
  const document::Floor& floor = access.read();
  // Only moves snap: first to the grid, then to other elements, both before the history entry is
  // recorded.
  if (drag_mode == DragMode::Moving && settings.snap_to_grid) {
    snap_selection_to_grid(access, selected_ids, settings.grid_size);
  }
  if (drag_mode == DragMode::Moving && settings.snap_to_elements) {
    snap_selection_to_elements(access, selected_ids);
  }
  if (drag_mode == DragMode::Moving) {
    record_moved_elements(floor, history);
  } else if ((drag_mode == DragMode::Resizing || drag_mode == DragMode::Rotating) &&
             drag_original) {
    // The element is looked up again by id. It is recorded only if it still exists and differs
    // from the snapshot.
    const drawing::Element* now = find_element(floor, drag_original->id);
    if (now != nullptr && !(*now == *drag_original)) {
      history.push(
          drawing::Action::modify(drag_original->id, *drag_original, now->clone(), floor.id));
    }
  }
  // The drag state is cleared whatever kind of drag ended.
  forget_drag();
}

void CanvasState::forget_drag() {
  drag_start.reset();
  drag_mode = DragMode::Idle;
  active_handle = Handle::None;
  drag_original.reset();
  drag_moved_originals.clear();
  drag_moved_indices.clear();
}

void CanvasState::copy_moved_elements(const document::Floor& floor) {
  drag_moved_originals.clear();
  drag_moved_indices.clear();
  std::unordered_set<std::string_view> done;
  for (std::size_t i = 0; i < floor.elements.size(); ++i) {
    const drawing::Element& e = floor.elements[i];
    // A move touches the first element of each selected id only.
    if (selected_ids.contains(e.id) && done.insert(e.id).second) {
      drag_moved_originals.push_back(e.clone());
      drag_moved_indices.push_back(i);
    }
  }
  // These sizes let moved_indices_hold notice added or removed elements, or a changed selection,
  // without a full search.
  drag_floor_size = floor.elements.size();
  drag_selection_size = selected_ids.size();
}

bool CanvasState::moved_indices_hold(const document::Floor& floor) const {
  // Any mismatch between the cached indices, ids and selection makes move_selection search the
  // floor again.
  if (floor.elements.size() != drag_floor_size || selected_ids.size() != drag_selection_size ||
      drag_moved_indices.size() != drag_moved_originals.size()) {
    return false;
  }
  for (std::size_t k = 0; k < drag_moved_indices.size(); ++k) {
    const std::string& id = floor.elements[drag_moved_indices[k]].id;
    if (id != drag_moved_originals[k].id || !selected_ids.contains(id)) {
      return false;
    }
  }
  return true;
}

void CanvasState::move_selection(FloorAccess access, float dx, float dy) const {
  if (dx == 0.0f && dy == 0.0f) {
    return; // a drag frame without a move
  }
  const document::Floor& floor = access.read();
  const document::ElementLocks locks(floor);
  document::Floor* written = nullptr; // taken at the first element that moves
  auto move = [&](std::size_t i) {
    const drawing::Element& e = floor.elements[i];
    if (locks.holds(e)) {
      return;
    }
    drawing::Shape moved = e.shape;
    moved.translate(dx, dy);
    // A move that would give non-finite coordinates leaves that element where it is.
    if (is_finite(moved)) {
      // The floor is taken for writing lazily, so a drag in which every element is locked never
      // writes.
      written = written != nullptr ? written : &access.write();
      written->elements[i].shape = std::move(moved);
    }
  };
  if (moved_indices_hold(floor)) {
    for (std::size_t i : drag_moved_indices) {
      move(i);
    }
    return;
  }
  // The floor or the selection changed under the drag: find the elements again.
  std::unordered_set<std::string_view> done;
  for (std::size_t i = 0; i < floor.elements.size(); ++i) {
    const drawing::Element& e = floor.elements[i];
    // As in copy_moved_elements, only the first element of each selected id moves.
    if (selected_ids.contains(e.id) && done.insert(e.id).second) {
      move(i);
    }
  }
}

void CanvasState::record_moved_elements(const document::Floor& floor, drawing::History& history) {
  // Each original is matched to the first element carrying its id, the same one
  // copy_moved_elements copied, and one modify action is pushed per element that changed.
  std::unordered_map<std::string_view, const drawing::Element*> before;
  before.reserve(drag_moved_originals.size());
  for (const drawing::Element& e : drag_moved_originals) {
    before.emplace(e.id, &e);
  }
  for (const drawing::Element& now : floor.elements) {
    const auto it = before.find(now.id);
    if (it == before.end()) {
      continue;
    }
    const drawing::Element& original = *it->second;
    before.erase(it); // later elements with the same id were not moved
    if (!(now == original)) {
      history.push(drawing::Action::modify(original.id, original, now.clone(), floor.id));
    }
  }
}

} // namespace plantora::ui
