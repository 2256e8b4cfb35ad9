#pragma once
// "Import SVG as Elements...": the rooms and walls of an SVG drawing, for the current floor.

#include "document/floor.hpp"
#include "drawing/shape.hpp"
#include "importing/svg_reader.hpp"
#include "importing/svg_types.hpp"
#include "util/uuid.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plantora::importing {

// Files above this size are not read.
inline constexpr std::size_t kMaxSvgImportBytes = 256u * 1024u * 1024u;

// What the command applies to the floor and reports. Imports make no history entry.
struct SvgImport {
  float viewbox_width = 0.0f;
  float viewbox_height = 0.0f;
  std::vector<drawing::Element> elements; // to append, in this order

  // "Imported {k} elements from SVG".
  std::string status() const;
};

// Errors are the command's messages: "Failed to read file: {e}" or "Failed to parse SVG: {e}".
std::expected<SvgImport, std::string> import_svg_bytes(std::string_view bytes,
                                                       const document::Floor& floor,
                                                       util::UuidSource& uuids,
                                                       const SvgReadLimits& limits = {});
std::expected<SvgImport, std::string> import_svg_file(const std::filesystem::path& path,
                                                      const document::Floor& floor,
                                                      util::UuidSource& uuids);

// Sets the floor's view box and appends the elements; throws std::bad_alloc, with the floor
// unchanged, when there is no room for them.
void apply_svg_import(document::Floor& floor, SvgImport import);

// The status line and the log record ("plantora::app", error) of a failed import.
std::string svg_import_failure_status(std::string_view message);
std::string svg_import_failure_log(std::string_view message);

// Room numbers as decimal text, so that numbering past 2^64 - 1 goes on.
class RoomCounter {
public:
  explicit RoomCounter(std::string digits) : digits_(std::move(digits)) {}
  // The number of the next room of `floor` (the rule of Floor::next_room_id).
  static RoomCounter next_for(const document::Floor& floor);
  const std::string& digits() const { return digits_; }
  void advance();

private:
  std::string digits_;
};

// Appends the elements made from the group's descendants, in document order, with `transform`
// accumulated so far; rooms take numbers from `rooms`.
void process_svg_group(const SvgGroup& group, std::vector<drawing::Element>& out,
                       RoomCounter& rooms, const Transform& transform, util::UuidSource& uuids);

} // namespace plantora::importing
