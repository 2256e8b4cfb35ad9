/*
 * Reads and writes the recent-files list as a JSON array of UTF-8 path strings. Reading loads the
 * file under a size cap, rejects anything but an array of strings, turns each string into a path
 * and drops paths that no longer name anything. Writing turns each path back into UTF-8, builds
 * the array with the JSON writer and replaces the file atomically after creating its folder.
 */
#include "document/recent_files.hpp"

#include "util/atomic_file.hpp"
#include "util/file_read.hpp"
#include "util/utf8.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

#include <system_error>

namespace plantora::document {

namespace fs = std::filesystem;

namespace {

// Far beyond any list of paths; keeps a stray huge file from being read whole.
constexpr std::size_t max_file_bytes = 64u << 20;

// The bytes go in as char8_t, so the path is built from UTF-8 and not from the platform's narrow
// encoding.
fs::path path_from_utf8(const std::string& text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

// Gives none when conversion throws or the result fails the UTF-8 check; a single such path makes
// the whole list unwritable.
std::optional<std::string> path_to_utf8(const fs::path& path) {
  try {
    const auto u8 = path.u8string();
    std::string text(reinterpret_cast<const char*>(u8.data()), u8.size());
    if (!util::is_valid_utf8(text)) {
      return std::nullopt;
    }
    return text;
  } catch (const std::exception&) {
    return std::nullopt; // a name the platform cannot convert
  }
}

bool names_something(const fs::path& path) {
  std::error_code ec;
  // An error while checking counts as not existing, so that entry is dropped.
  return fs::exists(path, ec) && !ec;
}

} // namespace

std::vector<fs::path> read_recent_files(const std::optional<fs::path>& file) {
  if (!file) {
    return {};
  }
  const auto text = util::read_file(*file, max_file_bytes);
  if (!text || !util::is_valid_utf8(*text)) {
    return {};
  }
  const auto value = json::parse(*text);
  if (!value || !value->is_array()) {
    return {};
  }
  std::vector<fs::path> entries;
  for (const auto& item : value->as_array()) {
    // One item that is not a string discards the whole list, not just that item.
    if (!item.is_string()) {
      return {};
    }
    entries.push_back(path_from_utf8(item.as_string()));
  }
  std::erase_if(entries, [](const fs::path& p) { return !names_something(p); });
  return entries;
}

std::optional<std::string> recent_files_json(const std::vector<fs::path>& list) {
  json::Writer writer;
  writer.begin_array();
  for (const auto& path : list) {
    const auto text = path_to_utf8(path);
    if (!text) {
      return std::nullopt;
    }
    writer.string(*text);
  }
  writer.end_array();
  return writer.take();
}

std::expected<void, std::string> write_recent_files(const fs::path& file,
                                                    const std::vector<fs::path>& list) {
  const auto text = recent_files_json(list);
  if (!text) {
    return std::unexpected("a path is not valid UTF-8");
  }
  // A failure here makes the write below fail with the cause.
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  return util::write_file_atomic(file, *text);
}

} // namespace plantora::document
