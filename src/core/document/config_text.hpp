#pragma once
// The configuration's JSON text kept as pieces per floor and per room, so that a text asked for in
// every frame costs the rooms that changed, not the whole configuration. The pieces put together
// are the bytes `FloorPlanConfig::to_json_pretty` writes.

#include "document/config.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plantora::document {

// How the text is to be shown; the default is the writer's text itself.
struct ConfigTextForm {
  // Written in place of a set (non-empty) access token.
  std::string_view token_mask;
  // Applied to every piece; must map a text to itself when it holds no string.
  std::string (*piece_filter)(std::string) = nullptr;
};

class ConfigTextCache {
public:
  explicit ConfigTextCache(ConfigTextForm form = {}) : form_(form) {}

  // The text of `config`; pieces whose records are unchanged since the last call are reused.
  const std::string& text(const FloorPlanConfig& config);
  // Counts the calls whose text differed from the call before.
  std::uint64_t revision() const { return revision_; }

private:
  struct Room {
    std::string key;
    RoomConfig room;
    std::string piece;
  };
  struct Floor {
    std::string id, name, svg_path;
    std::string head;
    std::vector<Room> rooms; // in the map's order
  };

  bool refresh_floor(Floor& cached, const FloorConfig& floor);
  std::string filtered(std::string piece) const;

  ConfigTextForm form_;
  std::vector<Floor> floors_;
  std::uint32_t poll_interval_ = 0;
  std::optional<HomeAssistantConfig> home_assistant_;
  std::string head_, tail_;
  std::string text_;
  bool built_ = false;
  std::uint64_t revision_ = 0;
};

} // namespace plantora::document
