/*
 * Keeps each configuration floor's rooms in step with its floor's elements while doing as little
 * work as possible. For each floor, FloorState records the elements and rooms the previous sync
 * saw and left. When the configuration revision is unchanged, that record is trusted; otherwise
 * rooms_unchanged checks it room by room. sync_changed then copies only changed names and centres
 * into the rooms, and a differing element count or id falls back to sync_full, which runs the
 * project's own sync and rebuilds the record. The report tells per floor whether the fast path
 * held and which rooms it touched.
 */
#include "document/room_sync.hpp"

#include "util/prefetch.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace plantora::document {

namespace {

// Packs the raw float bits, x high and y low, so comparison is bitwise: -0.0 and 0.0 differ, and a
// NaN equals itself.
std::uint64_t centre_bits(float x, float y) {
  return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(x)) << 32 |
         std::bit_cast<std::uint32_t>(y);
}

std::uint64_t centre_bits(const drawing::Element& e) {
  const drawing::Point2 c = e.shape.center();
  return centre_bits(c.x, c.y);
}

} // namespace

// Besides comparing, this refreshes each room's entry pointer, which the next walk prefetches
// from.
bool RoomSync::rooms_unchanged(FloorState& state, const FloorConfig& config) {
  if (state.rooms.size() != config.rooms.size())
    return false;
  // The walk goes from entry to entry of the map, a cache miss each; asking ahead for the
  // entries the last walk met hides most of them.
  constexpr std::size_t AHEAD = 32;
  const std::size_t n = state.rooms.size();
  for (std::size_t k = 0; k < std::min(AHEAD, n); ++k)
    util::prefetch_map_entry(state.rooms[k].entry);
  auto it = config.rooms.begin();
  for (std::size_t k = 0; k < n; ++k, ++it) {
    if (k + AHEAD < n)
      util::prefetch_map_entry(state.rooms[k + AHEAD].entry);
    Room& r = state.rooms[k];
    // The map iterates in key order, the order sync_full stored the rooms in, so position k pairs
    // with the k-th entry.
    if (r.key != it->first || r.name != it->second.name ||
        r.centre != centre_bits(it->second.center_x, it->second.center_y) ||
        r.sensors != it->second.sensors)
      return false;
    r.entry = &*it;
  }
  return true;
}

bool RoomSync::sync_changed(FloorState& state, const Floor& floor, FloorConfig& config,
                            std::vector<RoomChange>& rooms) {
  // Only names and centres may differ; a changed id or count needs the full sync.
  if (floor.elements.size() != state.elements.size())
    return false;
  // The first pass only collects changes, so an id mismatch found late returns false before
  // anything was modified.
  std::vector<std::uint32_t> changed;
  for (std::size_t i = 0; i < floor.elements.size(); ++i) {
    const drawing::Element& e = floor.elements[i];
    const Element& was = state.elements[i];
    if (e.id != was.id)
      return false;
    if (e.name != was.name || centre_bits(e) != was.centre)
      changed.push_back(static_cast<std::uint32_t>(i));
  }
  for (std::uint32_t i : changed) {
    const drawing::Element& e = floor.elements[i];
    Element& was = state.elements[i];
    was.name = e.name;
    const drawing::Point2 c = e.shape.center();
    was.centre = centre_bits(c.x, c.y);
    // Several elements can share one room; only the last of them writes it, because the room takes
    // that element's values.
    if (!was.last)
      continue; // a later element of the same id sets the room
    RoomConfig& room = config.rooms.find(e.id)->second;
    // Assigned only when different, so an equal name is not rewritten.
    if (room.name != e.name)
      room.name = e.name;
    room.center_x = c.x;
    room.center_y = c.y;
    Room& kept = state.rooms[was.room];
    kept.name = e.name;
    kept.centre = was.centre;
    rooms.push_back({was.room, &room});
  }
  // Puts the list into room order, as the report promises, and drops repeated room indices.
  std::sort(rooms.begin(), rooms.end(),
            [](const RoomChange& a, const RoomChange& b) { return a.room < b.room; });
  rooms.erase(
      std::unique(rooms.begin(), rooms.end(),
                  [](const RoomChange& a, const RoomChange& b) { return a.room == b.room; }),
      rooms.end());
  return true;
}

void RoomSync::sync_full(FloorState& state, const Floor& floor, FloorConfig& config) {
  // The project's own sync decides the rooms; the steps below only record what it left.
  sync_rooms_from_floor(floor, config);
  state.rooms.clear();
  state.rooms.reserve(config.rooms.size());
  for (const auto& entry : config.rooms)
    state.rooms.push_back({entry.first, entry.second.name,
                           centre_bits(entry.second.center_x, entry.second.center_y),
                           entry.second.sensors, &entry});
  state.elements.resize(floor.elements.size());
  // For example, if elements 2 and 5 both have id "a", last_of_room for that room ends at 5, and
  // only element 5 is marked last.
  std::vector<std::uint32_t> last_of_room(state.rooms.size());
  for (std::size_t i = 0; i < floor.elements.size(); ++i) {
    const drawing::Element& e = floor.elements[i];
    Element& kept = state.elements[i];
    kept.id = e.id;
    kept.name = e.name;
    kept.centre = centre_bits(e);
    // Rooms are sorted by key, so a binary search by id finds the element's room.
    const auto room =
        std::lower_bound(state.rooms.begin(), state.rooms.end(), e.id,
                         [](const Room& r, const std::string& id) { return r.key < id; });
    kept.room = static_cast<std::uint32_t>(room - state.rooms.begin());
    last_of_room[kept.room] = static_cast<std::uint32_t>(i);
  }
  for (std::size_t i = 0; i < state.elements.size(); ++i)
    state.elements[i].last = last_of_room[state.elements[i].room] == i;
}

const RoomSyncReport& RoomSync::sync(Project& project) {
  // Paired by position, whatever the ids.
  const std::size_t n = std::min(project.floors().size(), project.config().floors.size());
  // Untouched since the last sync, the rooms of the floors it saw are what it left.
  const std::size_t untouched =
      config_revision_ == project.config_revision() ? std::min(n, floors_.size()) : 0;
  floors_.resize(n);
  // The generation rises on every call, whether the fast path or the full sync ran.
  ++report_.generation;
  report_.floors.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    FloorState& state = floors_[i];
    FloorConfig& config = project.config_mut().floors[i];
    const Floor& floor = project.floors()[i];
    RoomSyncReport::Floor& told = report_.floors[i];
    told.changed.clear();
    // A false result from sync_changed has changed nothing, so clearing the list and running the
    // full sync starts from the floor as it is.
    told.kept = (i < untouched || rooms_unchanged(state, config)) &&
                sync_changed(state, floor, config, told.changed);
    if (!told.kept) {
      told.changed.clear();
      sync_full(state, floor, config);
    }
  }
  // Recorded after the loop, so the next call trusts only what this one left.
  config_revision_ = project.config_revision();
  return report_;
}

} // namespace plantora::document
