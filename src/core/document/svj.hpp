#pragma once
// The project file: an uncompressed tar archive of the configuration, one SVG picture per floor,
// the floors, a metadata record and the project record.

#include "document/project.hpp"
#include "document/tar_writer.hpp"
#include "util/wall_clock.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace plantora::document::svj {

struct SvjError {
  enum class Kind { Io, Serialization, MissingFile };
  Kind kind = Kind::Io;
  std::string message;

  // "I/O error: …", "Serialization error: …" or "Missing file in archive: …".
  std::string to_string() const;
  bool operator==(const SvjError&) const = default;
};

// The record "metadata.json" holds; written on every save, never read.
struct SvjMetadata {
  std::string version = "1.0";
  std::string app_name = "Plantora";
  std::string created_at;
  std::string modified_at;

  // Both times stamped with the clock's whole seconds.
  static SvjMetadata make_default(const util::WallClock& clock);
  std::string to_json() const;
};

// The record "project.json" holds.
struct ProjectInfo {
  std::string name;
  std::uint64_t selected_floor_index = 0;

  std::string to_json() const;
  bool operator==(const ProjectInfo&) const = default;
};

std::expected<ProjectInfo, SvjError> parse_project_json(std::string_view text);
std::expected<std::vector<Floor>, SvjError> parse_floors_json(std::string_view text);

// Appends one member to an archive being written; a name that is no relative path fitting the
// name field, a member that would take the archive past its limit and a failed write fail with
// `Io`.
std::expected<void, SvjError> add_file_to_tar(tar::TarWriter& archive, std::string_view name,
                                              std::string_view bytes);

// The whole archive of the project in memory (after synchronising its configuration).
std::expected<std::string, SvjError> save_project_to_bytes(Project& project,
                                                           const util::WallClock& clock);

// Synchronises the project's configuration from its floors, then streams the archive into a
// temporary file renamed over `path`: a failed save leaves an earlier file whole, and the save
// holds no more than a piece of each member in memory besides the project.
std::expected<void, SvjError> save_project(Project& project, const std::filesystem::path& path,
                                           const util::WallClock& clock);

// Reads an archive into a new project; nothing else changes.
std::expected<Project, SvjError> load_project(const std::filesystem::path& path);
// The same for an archive already in memory.
std::expected<Project, SvjError> load_project_from_bytes(std::string_view bytes);

} // namespace plantora::document::svj
