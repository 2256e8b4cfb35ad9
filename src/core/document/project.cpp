#include "document/project.hpp"

#include "document/room_placeholder.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>

namespace plantora::document {

namespace {

// Word at a time; ids are short and come from this project, so no defence against chosen
// collisions is needed.
std::uint64_t id_hash(std::string_view s) {
  constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
  const auto load = [](const char* p, auto word) {
    std::memcpy(&word, p, sizeof word);
    return static_cast<std::uint64_t>(word);
  };
  const char* p = s.data();
  const std::size_t n = s.size();
  std::uint64_t h = n * k;
  std::uint64_t last = 0;
  if (n > 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      h = std::rotl((h ^ load(p + i, std::uint64_t{})) * k, 31);
    last = load(p + n - 8, std::uint64_t{}); // overlaps the last word read
  } else if (n >= 4) {
    last = load(p, std::uint32_t{}) | load(p + n - 4, std::uint32_t{}) << 32;
  } else if (n > 0) {
    last = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
           static_cast<unsigned char>(p[n - 1]) << 16;
  }
  // Every input bit reaches the low bits that pick the slot.
  h ^= last;
  h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
  h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// The rooms of one floor in an open-addressed table, rebuilt per sync: one hash per element
// instead of a map search, and a mark on every room that an element still names.
class RoomTable {
public:
  using Rooms = std::map<std::string, RoomConfig>;

  RoomTable(Rooms& rooms, std::size_t element_count) : rooms_(rooms), slots_(storage()) {
    // Room for every room and every element's id at under half load.
    const std::size_t most = rooms.size() + element_count;
    slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * most, 16)), Slot{});
    mask_ = slots_.size() - 1;
    for (auto it = rooms.begin(); it != rooms.end(); ++it) {
      Slot& slot = free_slot(id_hash(it->first));
      slot.room = it;
      slot.used = true;
    }
  }

  // The room named `id`, created from `make` when there is none; marked as named.
  template <class Make> RoomConfig& named(std::string_view id, Make&& make) {
    const std::uint64_t h = id_hash(id);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (!slot.used) {
        slot.room = rooms_.emplace(std::string(id), make()).first;
        slot.tag = tag;
        slot.used = true;
        return mark(slot);
      }
      if (slot.tag == tag && slot.room->first == id)
        return mark(slot);
    }
  }

  // Drops the rooms that no element named.
  void erase_unnamed() {
    if (named_ == rooms_.size())
      return;
    for (const Slot& slot : slots_)
      if (slot.used && !slot.named)
        rooms_.erase(slot.room);
  }

private:
  struct Slot {
    Rooms::iterator room;
    std::uint32_t tag = 0;
    bool used = false;
    bool named = false;
  };

  // The slots of the last sync are reused: a fresh table of a large floor in every frame would
  // cost more in page faults than in hashing.
  static std::vector<Slot>& storage() {
    thread_local std::vector<Slot> slots;
    return slots;
  }

  Slot& free_slot(std::uint64_t h) {
    std::size_t i = h & mask_;
    while (slots_[i].used)
      i = (i + 1) & mask_;
    slots_[i].tag = static_cast<std::uint32_t>(h >> 32);
    return slots_[i];
  }

  RoomConfig& mark(Slot& slot) {
    if (!slot.named) {
      slot.named = true;
      ++named_;
    }
    return slot.room->second;
  }

  Rooms& rooms_;
  std::vector<Slot>& slots_;
  std::size_t mask_ = 0;
  std::size_t named_ = 0;
};

} // namespace

void sync_rooms_from_floor(const Floor& floor, FloorConfig& floor_config) {
  RoomTable table(floor_config.rooms, floor.elements.size());
  for (const drawing::Element& e : floor.elements) {
    const drawing::Point2 c = e.shape.center();
    RoomConfig& room = table.named(e.id, [&] { return RoomConfig{e.name, c.x, c.y, {}}; });
    if (room.name != e.name)
      room.name = e.name;
    room.center_x = c.x;
    room.center_y = c.y;
  }
  table.erase_unnamed();
}

namespace {

void apply_room(drawing::Element& e, const RoomConfig& room) {
  e.name = room.name;
  const drawing::Point2 c = e.shape.center();
  // Two centres on either side of zero can be further apart than a float can say: such a
  // difference moves by its double value, so the centre still lands on the room's.
  const double wide_x = static_cast<double>(room.center_x) - c.x;
  const double wide_y = static_cast<double>(room.center_y) - c.y;
  const float dx = drawing::finite_f32(wide_x);
  const float dy = drawing::finite_f32(wide_y);
  const auto offset = [](double wide, float d) {
    return std::fabs(wide) > std::numeric_limits<float>::max() ? wide : static_cast<double>(d);
  };
  // A NaN difference compares false and moves nothing.
  if (std::fabs(dx) > 1.0f || std::fabs(dy) > 1.0f) {
    e.shape.translate(offset(wide_x, dx), offset(wide_y, dy));
  }
}

} // namespace

Project Project::make_default() {
  Project p;
  p.name = "Untitled Project";
  const std::string id = "ground";
  const std::string name = "Ground Floor";
  p.floors_.emplace_back(id, name);
  p.config_.poll_interval = 30;
  p.config_.floors.push_back(FloorConfig{id, name, "./floors/" + id + ".svg", {}});
  p.config_.home_assistant.reset();
  p.selected_floor_index = 0;
  return p;
}

std::uint64_t Revision::next() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Project::sync_config_from_floors() {
  FloorPlanConfig& config = config_mut();
  // Paired by position, whatever the ids.
  const std::size_t n = std::min(floors_.size(), config.floors.size());
  for (std::size_t i = 0; i < n; ++i) {
    sync_rooms_from_floor(floors_[i], config.floors[i]);
  }
}

std::size_t Project::sync_floors_from_config() {
  std::vector<Floor>& floors = floors_mut();
  std::size_t room_count = 0;
  bool first = true;
  for (const FloorConfig& fc : config_.floors) {
    std::size_t index = 0;
    while (index < floors.size() && floors[index].id != fc.id) {
      ++index;
    }
    if (index == floors.size()) {
      floors.emplace_back(fc.id, fc.name);
    }
    if (first) {
      selected_floor_index = index;
      first = false;
    }
    room_count += fc.rooms.size();

    Floor& floor = floors[index];
    // First element of each id; keys of one map are distinct, so appended rooms need no entry.
    std::unordered_map<std::string, std::size_t> first_of_id;
    first_of_id.reserve(floor.elements.size());
    for (std::size_t i = 0; i < floor.elements.size(); ++i) {
      first_of_id.try_emplace(floor.elements[i].id, i);
    }
    for (const auto& [key, room] : fc.rooms) {
      if (auto it = first_of_id.find(key); it != first_of_id.end()) {
        apply_room(floor.elements[it->second], room);
      } else {
        floor.add_element(room_placeholder(key, room));
      }
    }
  }
  return room_count;
}

} // namespace plantora::document
