/*
 * Maps a floor id to the archive member that holds its picture, checks that name with the tar
 * writer's rules, and quotes ids for messages. read_floor_id applies that check to each id read
 * from JSON.
 */
#include "document/floor_member.hpp"

#include "document/tar_writer.hpp"
#include "util/utf8.hpp"
#include "json/reader.hpp"

namespace plantora::document {

// At most this many bytes, cut before a whole character.
std::string shown_floor_id(std::string_view id) {
  constexpr std::size_t shown_id_bytes = 64;
  if (id.size() <= shown_id_bytes)
    return json::quoted_for_message(id);
  std::size_t end = shown_id_bytes;
  // Here the id is longer than 64 bytes, so id[64] exists; stepping back over continuation bytes
  // cuts at the start of a character.
  while (end > 0 && util::is_utf8_continuation(static_cast<unsigned char>(id[end])))
    --end;
  return json::quoted_for_message(id.substr(0, end)) + "...";
}

std::string floor_member_name(std::string_view id) {
  std::string name = "floors/";
  name += id;
  name += ".svg";
  return name;
}

std::optional<std::string> floor_id_fault(std::string_view id) {
  // The check runs on the full member name, not on the bare id.
  const auto fault = tar::member_name_fault(floor_member_name(id));
  if (!fault)
    return std::nullopt;
  return "floor id " + shown_floor_id(id) + " is not allowed: " + std::string(*fault);
}

bool read_floor_id(json::Reader& r, std::string& id) {
  if (!r.read_string_value(id))
    return false;
  if (auto fault = floor_id_fault(id))
    return r.fail(std::move(*fault));
  return true;
}

} // namespace plantora::document
