#pragma once
// The configuration writer's record writers, shared by the full writer and the fragment cache.

#include "document/config.hpp"
#include "json/writer.hpp"

namespace plantora::document {

// Opens the floor's object and writes its members up to the key "rooms".
void write_floor_config_head(json::Writer& w, const FloorConfig& floor);
void write_room_config(json::Writer& w, const RoomConfig& room);
void write_home_assistant_config(json::Writer& w, const HomeAssistantConfig& ha);

} // namespace plantora::document
