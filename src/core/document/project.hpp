#pragma once

#include "document/config.hpp"
#include "document/floor.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plantora::document {

// Each element in turn sets its room's name and centre, so of elements sharing an id the last
// one wins; rooms no element names go, the sensors of the others stay.
void sync_rooms_from_floor(const Floor& floor, FloorConfig& floor_config);

// A number that takes a value never seen before in this process whenever it is bumped, copied,
// moved or assigned, so an equal number means an untouched value. Each new value is larger than
// every one before it.
class Revision {
public:
  Revision() : value_(next()) {}
  Revision(const Revision&) : value_(next()) {}
  Revision& operator=(const Revision&) {
    value_ = next();
    return *this;
  }
  // A moved-from value has lost its contents, so it moves too.
  Revision(Revision&& other) noexcept : value_(next()) { other.bump(); }
  Revision& operator=(Revision&& other) noexcept {
    value_ = next();
    other.bump();
    return *this;
  }
  void bump() { value_ = next(); }
  std::uint64_t value() const { return value_; }

private:
  static std::uint64_t next();
  std::uint64_t value_;
};

class Project {
public:
  std::string name = "Untitled Project";
  std::size_t selected_floor_index = 0; // always < floors().size()

  // The new document: one floor "ground" / "Ground Floor" and its configuration floor.
  static Project make_default();

  // The floors (never empty) and the configuration can be changed only through the `_mut`
  // accessors, which move `revision`; so work that follows them can skip a frame in which the
  // revision stayed, knowing that nothing changed. A reference they return is for the step at
  // hand: one kept and written through after a later look at `revision` would go unseen.
  const std::vector<Floor>& floors() const { return floors_; }
  std::vector<Floor>& floors_mut() {
    floors_revision_.bump();
    return floors_;
  }
  const FloorPlanConfig& config() const { return config_; }
  FloorPlanConfig& config_mut() {
    config_revision_.bump();
    return config_;
  }
  const Floor& current_floor() const { return floors_[selected_floor_index]; }
  Floor& current_floor_mut() { return floors_mut()[selected_floor_index]; }
  // Moves at every mutable access to the floors or the configuration, and when the project is
  // copied or assigned. Every bump takes a number larger than all before, so the larger of the
  // two moves with either.
  std::uint64_t revision() const {
    return std::max(floors_revision_.value(), config_revision_.value());
  }
  // The same for each half alone: work that reads only the floors, or only the configuration,
  // is not redone for a write to the other.
  std::uint64_t floors_revision() const { return floors_revision_.value(); }
  std::uint64_t config_revision() const { return config_revision_.value(); }

  void sync_config_from_floors();
  std::string get_config_json();
  // The caller has just replaced `config`; returns the number of rooms in it.
  std::size_t sync_floors_from_config();

private:
  std::vector<Floor> floors_;
  FloorPlanConfig config_;
  Revision floors_revision_;
  Revision config_revision_;
};

} // namespace plantora::document
