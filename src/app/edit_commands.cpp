// Undo, redo, copy, paste, delete, lock and group on the selection of the current floor.

#include "app/plantora_app.hpp"

#include "document/undo.hpp"
#include "util/within_memory.hpp"

#include <algorithm>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace plantora::app {

namespace {

constexpr std::string_view CLIPBOARD_MARKER = "PLANTORA_ELEMENTS:";
constexpr float PASTE_OFFSET = 20.0f;

drawing::Element* find_first(document::Floor& floor, const std::string& id) {
  auto it = std::ranges::find(floor.elements, id, &drawing::Element::id);
  return it == floor.elements.end() ? nullptr : &*it;
}

const drawing::Element* find_first(const document::Floor& floor, const std::string& id) {
  auto it = std::ranges::find(floor.elements, id, &drawing::Element::id);
  return it == floor.elements.end() ? nullptr : &*it;
}

template <class Pred> bool any_selected(const PlantoraApp& app, Pred pred) {
  const auto& floor = app.project.current_floor();
  return std::ranges::any_of(app.canvas.selected_ids, [&](const std::string& id) {
    const auto* e = find_first(floor, id);
    return e && pred(*e);
  });
}

} // namespace

void PlantoraApp::show_floor_of_next(const std::deque<drawing::Action>& stack) {
  const auto shown = [&] {
    return stack.empty() || stack.back().floor_id == project.current_floor().id;
  };
  if (shown())
    return;
  // A drag under way belongs to the floor on screen: it ends there as its release would, and
  // what it records becomes the newest action.
  if (canvas.drag_mode != ui::DragMode::Idle) {
    canvas.end_drag(project.current_floor_mut(), canvas_settings, history);
    if (shown())
      return;
  }
  const auto index = document::floor_index_of(stack.back(), project.floors());
  if (!index)
    return;
  project.selected_floor_index = *index;
  // At once: a paste later in this frame selects on the floor now shown.
  follow_current_floor();
}

void PlantoraApp::perform_undo() {
  // On the floor the action was recorded on, since element ids repeat across floors; that floor
  // is shown first, so that the change is seen.
  show_floor_of_next(history.undo_stack());
  document::undo_in_project(history, project);
}

void PlantoraApp::perform_redo() {
  show_floor_of_next(history.redo_stack());
  document::redo_in_project(history, project);
}

bool PlantoraApp::copy_selected(ui::Shell& shell) {
  std::vector<drawing::Element> copied;
  try {
    const auto& floor = project.current_floor();
    for (const auto& id : canvas.selected_ids)
      if (const auto* e = find_first(floor, id))
        copied.push_back(e->clone());
  } catch (const std::bad_alloc&) {
    // The earlier clipboard stays.
    report_error("Failed to copy: " + std::string(util::out_of_memory));
    return false;
  }
  clipboard = std::move(copied);
  if (clipboard.empty())
    return true;
  const std::string n = std::to_string(clipboard.size());
  shell.set_clipboard_text(std::string(CLIPBOARD_MARKER) + n);
  set_status("Copied " + n + " element(s)");
  return true;
}

void PlantoraApp::paste() {
  if (clipboard.empty())
    return;
  canvas.selected_id.reset();
  canvas.selected_ids.clear();
  auto& floor = project.current_floor_mut();
  // Room for every copy first, so adding one cannot fail; each copy that is added has its undo
  // step, and one that gets none is taken back.
  static_assert(std::is_nothrow_move_constructible_v<drawing::Element>);
  try {
    floor.elements.reserve(floor.elements.size() + clipboard.size());
    std::vector<std::string> ids = floor.next_room_ids(clipboard.size());
    for (std::size_t i = 0; i < clipboard.size(); ++i) {
      const drawing::Element& original = clipboard[i];
      drawing::Element copy = original.clone();
      copy.id = std::move(ids[i]);
      copy.name = original.name + " (copy)";
      copy.shape.translate(PASTE_OFFSET, PASTE_OFFSET);
      floor.elements.push_back(std::move(copy));
      const drawing::Element& added = floor.elements.back();
      try {
        history.push(drawing::Action::add(added, floor.id));
      } catch (const std::bad_alloc&) {
        floor.elements.pop_back();
        throw;
      }
      canvas.selected_ids.insert(added.id);
      canvas.selected_id = added.id;
    }
  } catch (const std::bad_alloc&) {
    report_error("Failed to paste: " + std::string(util::out_of_memory));
    return;
  }
  set_status("Pasted " + std::to_string(clipboard.size()) + " element(s)");
}

void PlantoraApp::delete_selected() {
  auto& floor = project.current_floor_mut();
  for (const auto& id : canvas.selected_ids) {
    auto it = std::ranges::find(floor.elements, id, &drawing::Element::id);
    if (it == floor.elements.end())
      continue;
    // The room goes at the next sync; its sensors come back with the element.
    auto room = document::room_of_element(project, project.selected_floor_index, id);
    drawing::Element removed = std::move(*it);
    floor.elements.erase(it);
    drawing::Action action = drawing::Action::remove(std::move(removed), floor.id);
    action.room = std::move(room);
    history.push(std::move(action));
  }
  canvas.selected_id.reset();
  canvas.selected_ids.clear();
}

bool PlantoraApp::any_selected_locked() const {
  return any_selected(*this, [](const drawing::Element& e) { return e.locked; });
}

bool PlantoraApp::any_selected_unlocked() const {
  return any_selected(*this, [](const drawing::Element& e) { return !e.locked; });
}

bool PlantoraApp::any_selected_grouped() const {
  return any_selected(*this, [](const drawing::Element& e) { return e.group_id.has_value(); });
}

bool PlantoraApp::something_selected() const {
  return canvas.selected_id.has_value() || !canvas.selected_ids.empty();
}

void PlantoraApp::lock_selected(bool locked) {
  auto& floor = project.current_floor_mut();
  std::size_t n = 0;
  for (const auto& id : canvas.selected_ids)
    if (auto* e = find_first(floor, id)) {
      e->locked = locked;
      ++n;
    }
  if (n > 0)
    set_status(std::string(locked ? "Locked " : "Unlocked ") + std::to_string(n) + " element(s)");
}

void PlantoraApp::group_selected() {
  if (canvas.selected_ids.size() < 2)
    return;
  const std::string group = uuids().new_v4();
  auto& floor = project.current_floor_mut();
  for (const auto& id : canvas.selected_ids)
    if (auto* e = find_first(floor, id))
      e->group_id = group;
  // Counts ids, also those no element has.
  set_status("Grouped " + std::to_string(canvas.selected_ids.size()) + " elements");
}

void PlantoraApp::ungroup_selected() {
  auto& floor = project.current_floor_mut();
  std::size_t n = 0;
  for (const auto& id : canvas.selected_ids)
    if (auto* e = find_first(floor, id); e && e->group_id) {
      e->group_id.reset();
      ++n;
    }
  if (n > 0)
    set_status("Ungrouped " + std::to_string(n) + " element(s)");
}

} // namespace plantora::app
