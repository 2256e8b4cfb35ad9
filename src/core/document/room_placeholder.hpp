#pragma once
// The square drawn for a room of the configuration that no element of its floor stands for.

#include "document/project.hpp"
#include "drawing/shape.hpp"

#include <cstddef>
#include <string>

namespace plantora::document {

// A 100 x 100 rectangle about the room's centre, with the room's key as id and its name.
drawing::Element room_placeholder(const std::string& key, const RoomConfig& room);

// For a project read from a file: each room of a configuration floor that no element of the
// floor at its position has the id of gets its square, since the next synchronisation would
// drop the room with its sensors. Returns the number of squares drawn.
std::size_t draw_rooms_without_element(Project& project);

} // namespace plantora::document
