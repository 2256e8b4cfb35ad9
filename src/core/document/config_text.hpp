#pragma once
// The configuration's JSON text kept as pieces per floor and per room, so that a text asked for in
// every frame costs the rooms that changed, not the whole configuration. The pieces put together
// are the bytes `FloorPlanConfig::to_json_pretty` writes; each change is also told as a patch of
// the text before, so that holders of the text need not compare it.

#include "document/config.hpp"
#include "document/room_sync.hpp"
#include "document/text_patch.hpp"

#include <cstdint>
#include <optional>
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

  // Brings the pieces up to `config`. `rooms`, when given, is what a `RoomSync` did to `config`
  // just now: when this cache was last brought up right after that sync's previous call, the
  // rooms it reports as kept are not compared one by one. Returns the patch from the text of
  // revision `revision()` - 1 to this one; a call that changed nothing leaves both as they were.
  const TextPatch& update(const FloorPlanConfig& config, const RoomSyncReport* rooms = nullptr);
  // The patch of the last update that changed the text.
  const TextPatch& last_patch() const { return patch_; }
  // The whole text of the last update.
  void write(std::string& out) const;
  std::size_t size() const { return size_; }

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
  // Sums of (piece size + 1) over the rooms before an index.
  class PieceSums {
  public:
    void build(const std::vector<Room>& rooms);
    void add(std::size_t index, std::ptrdiff_t delta);
    std::size_t before(std::size_t index) const;
    std::size_t total() const { return before(tree_.size() - 1); }

  private:
    std::vector<std::size_t> tree_{0};
  };
  struct Floor {
    std::string id, name, svg_path;
    std::string head;
    std::vector<Room> rooms; // in the map's order
    PieceSums sums;
    std::size_t size() const;
  };
  struct Changed {
    std::uint32_t floor;
    std::uint32_t room;
    const RoomConfig* config;
  };

  bool refresh_head(Floor& cached, const FloorConfig& floor);
  bool compare_rooms(std::uint32_t index, Floor& cached, const FloorConfig& floor);
  std::string filtered(std::string piece) const;
  std::size_t floor_start(std::size_t floor) const;

  ConfigTextForm form_;
  std::vector<Floor> floors_;
  std::uint32_t poll_interval_ = 0;
  std::optional<HomeAssistantConfig> home_assistant_;
  std::string head_, tail_;
  bool built_ = false;
  std::uint64_t revision_ = 0;
  std::size_t size_ = 0;
  // The generation of the room sync this cache last followed.
  std::optional<std::uint64_t> room_generation_;
  std::vector<Changed> changed_;
  TextPatch patch_;
  // Kept only for `text`.
  std::string text_;
  std::optional<std::uint64_t> text_revision_;
};

} // namespace plantora::document
