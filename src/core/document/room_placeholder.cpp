/*
 * Adds placeholder squares for configured rooms that have no element on their floor, appending
 * them to that floor's elements. Floors and configuration floors are matched by index, and an
 * element stands for a room when its id equals the room's key.
 */
#include "document/room_placeholder.hpp"

#include <string_view>
#include <unordered_set>

namespace plantora::document {

drawing::Element room_placeholder(const std::string& key, const RoomConfig& room) {
  drawing::Element e;
  e.id = key;
  e.name = room.name;
  // The first two values are the centre minus 50 on each axis, so a centre of (200, 120) gives
  // {150, 70, 100, 100}.
  e.shape = drawing::Rect{room.center_x - 50.0f, room.center_y - 50.0f, 100.0f, 100.0f};
  e.style.fill = drawing::Color{30, 30, 58, 200};
  e.style.stroke = drawing::Color{74, 74, 122, 255};
  e.style.stroke_width = 2.0f;
  e.layer_id = 0;
  e.visible = true;
  e.locked = false;
  e.rotation = 0.0f;
  return e;
}

std::size_t draw_rooms_without_element(Project& project) {
  std::size_t drawn = 0;
  // Paired by position, as the synchronisation pairs them.
  const std::size_t n = std::min(project.floors().size(), project.config().floors.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Floor& floor = project.floors()[i];
    // The set views ids inside the floor's elements, so it is filled and used before anything is
    // appended; appending could reallocate the elements and leave the views dangling.
    std::unordered_set<std::string_view> ids;
    ids.reserve(floor.elements.size());
    for (const drawing::Element& e : floor.elements)
      ids.insert(e.id);
    std::vector<drawing::Element> squares;
    for (const auto& [key, room] : project.config().floors[i].rooms)
      if (!ids.contains(key))
        squares.push_back(room_placeholder(key, room));
    if (squares.empty())
      continue;
    drawn += squares.size();
    auto& elements = project.floors_mut()[i].elements;
    elements.insert(elements.end(), std::make_move_iterator(squares.begin()),
                    std::make_move_iterator(squares.end()));
  }
  return drawn;
}

} // namespace plantora::document
