/*
 * Builds actions and keeps the two stacks. push records a new action; undo and redo move the
 * newest action to the other stack and return it. The caller then applies the returned action to
 * its floor's elements with apply_undo or apply_redo.
 */
#include "drawing/history.hpp"

#include <algorithm>

namespace plantora::drawing {

Action Action::add(Element e, std::string floor_id) {
  return {AddAction{std::move(e)}, std::move(floor_id), nullptr};
}

Action Action::remove(Element e, std::string floor_id) {
  return {DeleteAction{std::move(e)}, std::move(floor_id), nullptr};
}

Action Action::modify(std::string id, Element before, Element after, std::string floor_id) {
  return {ModifyAction{std::move(id), std::move(before), std::move(after)}, std::move(floor_id),
          nullptr};
}

std::string Action::description() const {
  if (const auto* a = std::get_if<AddAction>(&change)) {
    return "Add " + a->element.name;
  }
  if (const auto* d = std::get_if<DeleteAction>(&change)) {
    return "Delete " + d->element.name;
  }
  return "Modify " + std::get<ModifyAction>(change).id;
}

History::History() = default;

void History::push(Action action) {
  // A new action ends the undone branch, so the actions undone before it can no longer be redone.
  redo_stack_.clear();
  // Once 100 actions are stored, the oldest is dropped before the new one goes in, so the stack
  // stays within MAX_HISTORY.
  if (undo_stack_.size() >= MAX_HISTORY) {
    undo_stack_.pop_front();
  }
  undo_stack_.push_back(std::move(action));
}

std::optional<Action> History::undo() {
  if (undo_stack_.empty()) {
    return std::nullopt;
  }
  Action action = std::move(undo_stack_.back());
  undo_stack_.pop_back();
  // The other stack gets a copy whose room pointer is shared with the returned action.
  redo_stack_.push_back(action.clone());
  return action;
}

std::optional<Action> History::redo() {
  if (redo_stack_.empty()) {
    return std::nullopt;
  }
  Action action = std::move(redo_stack_.back());
  redo_stack_.pop_back();
  undo_stack_.push_back(action.clone());
  return action;
}

void History::drop_floor(const std::string& floor_id) {
  const auto on_floor = [&](const Action& a) { return a.floor_id == floor_id; };
  std::erase_if(undo_stack_, on_floor);
  std::erase_if(redo_stack_, on_floor);
}

namespace {

void remove_all_with_id(std::vector<Element>& elements, const std::string& id) {
  std::erase_if(elements, [&](const Element& e) { return e.id == id; });
}

void replace_first_with_id(std::vector<Element>& elements, const std::string& id,
                           const Element& replacement) {
  auto it =
      std::find_if(elements.begin(), elements.end(), [&](const Element& e) { return e.id == id; });
  // An id that is no longer present leaves the elements unchanged.
  if (it != elements.end()) {
    *it = replacement.clone();
  }
}

} // namespace

void apply_undo(const Action& action, std::vector<Element>& elements) {
  if (const auto* a = std::get_if<AddAction>(&action.change)) {
    // Undoing an add removes every element with that id. Undoing a delete appends the element at
    // the end rather than at its old position.
    remove_all_with_id(elements, a->element.id);
  } else if (const auto* d = std::get_if<DeleteAction>(&action.change)) {
    elements.push_back(d->element.clone());
  } else {
    const auto& m = std::get<ModifyAction>(action.change);
    replace_first_with_id(elements, m.id, m.before);
  }
}

void apply_redo(const Action& action, std::vector<Element>& elements) {
  if (const auto* a = std::get_if<AddAction>(&action.change)) {
    elements.push_back(a->element.clone());
  } else if (const auto* d = std::get_if<DeleteAction>(&action.change)) {
    remove_all_with_id(elements, d->element.id);
  } else {
    const auto& m = std::get<ModifyAction>(action.change);
    replace_first_with_id(elements, m.id, m.after);
  }
}

} // namespace plantora::drawing
