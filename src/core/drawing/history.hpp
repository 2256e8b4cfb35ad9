#pragma once
// Undo and redo stacks of element edits.

#include "drawing/shape.hpp"

#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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

private:
  std::deque<Action> undo_stack_;
  std::deque<Action> redo_stack_;
};

void apply_undo(const Action& action, std::vector<Element>& elements);
void apply_redo(const Action& action, std::vector<Element>& elements);

}  // namespace plantora::drawing
