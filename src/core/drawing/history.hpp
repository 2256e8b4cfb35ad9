#pragma once
// Undo and redo stacks of element edits.

#include "drawing/shape.hpp"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plantora::document {
struct RoomConfig;
}

namespace plantora::drawing {

struct AddAction {
  Element element;
};
struct DeleteAction {
  Element element;
};
struct ModifyAction {
  std::string id;
  Element before;
  Element after;
};

struct Action {
  std::variant<AddAction, DeleteAction, ModifyAction> change;
  // Id of the floor the action was recorded on (memory only): undo and redo act on that floor,
  // since element ids repeat across floors.
  std::string floor_id;
  // The element's configuration room (name, centre, sensors) as it was when the element last
  // left its floor by this action or its reversal, so the step that brings the element back also
  // brings its sensors; none when it had no room. Shared between copies: it is never changed,
  // only replaced.
  std::shared_ptr<const document::RoomConfig> room;

  static Action add(Element e, std::string floor_id);
  static Action remove(Element e, std::string floor_id);
  static Action modify(std::string id, Element before, Element after, std::string floor_id);

  std::string description() const;
  Action clone() const { return *this; }
};

inline constexpr std::size_t MAX_HISTORY = 100;

class History {
public:
  History();
  void push(Action action);
  std::optional<Action> undo();
  std::optional<Action> redo();

  const std::deque<Action>& undo_stack() const { return undo_stack_; }
  const std::deque<Action>& redo_stack() const { return redo_stack_; }
  // The action the next undo or redo will take, for that step to note in it what it finds
  // before the action moves; none when the stack is empty.
  Action* next_undo() { return undo_stack_.empty() ? nullptr : &undo_stack_.back(); }
  Action* next_redo() { return redo_stack_.empty() ? nullptr : &redo_stack_.back(); }
  // Forgets every action made on the floor of this id, on both stacks: after that floor is gone,
  // a later floor that takes its id must not receive them.
  void drop_floor(const std::string& floor_id);

private:
  std::deque<Action> undo_stack_;
  std::deque<Action> redo_stack_;
};

void apply_undo(const Action& action, std::vector<Element>& elements);
void apply_redo(const Action& action, std::vector<Element>& elements);

} // namespace plantora::drawing
