#pragma once
// The floor that the canvas's input works on: read freely, taken for writing only where an input
// changes it. So input that only looks (a zoom, a pan, a click that selects, a drag of locked
// elements) leaves the project's revision, and nothing that follows the revision walks the
// document for it. Passed by value; it is two pointers.

#include "document/floor.hpp"
#include "document/project.hpp"

#include <cassert>
#include <cstdint>
#include <optional>

namespace plantora::ui {

class FloorAccess {
public:
  // A floor that nothing numbers: a write needs no notice.
  FloorAccess(document::Floor& floor) : floor_(&floor) {} // implicit: any floor will do
  // The current floor of `project`; every write takes it through `current_floor_mut`.
  explicit FloorAccess(document::Project& project) : project_(&project) {}

  const document::Floor& read() const { return project_ ? project_->current_floor() : *floor_; }
  // For a write that follows at once.
  document::Floor& write() { return project_ ? project_->current_floor_mut() : *floor_; }
  // The element `e` of this floor, for writing.
  drawing::Element& write(const drawing::Element& e) {
    document::Floor& floor = write();
    const auto index = static_cast<std::size_t>(&e - floor.elements.data());
    assert(index < floor.elements.size() && "the element belongs to another floor");
    return floor.elements[index];
  }
  // The project's number for its floors' writes; none for a floor that nothing numbers.
  std::optional<std::uint64_t> revision() const {
    return project_ ? std::optional(project_->floors_revision()) : std::nullopt;
  }

private:
  document::Floor* floor_ = nullptr;
  document::Project* project_ = nullptr;
};

} // namespace plantora::ui
