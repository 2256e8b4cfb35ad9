#pragma once
// The project file: an uncompressed tar archive of the configuration, one SVG picture per floor,
// the floors, a metadata record and the project record.

#include "document/project.hpp"
#include "util/wall_clock.hpp"

#include <expected>
#include <filesystem>
#include <string>

namespace plantora::document::svj {

struct SvjError {
  enum class Kind { Io, Serialization, MissingFile };
  Kind kind = Kind::Io;
  std::string message;

  // "I/O error: …", "Serialization error: …" or "Missing file in archive: …".
  std::string to_string() const;
  bool operator==(const SvjError&) const = default;
};

// Synchronises the project's configuration from its floors, then writes the archive to `path`
// atomically: a failed save leaves an earlier file whole.
std::expected<void, SvjError> save_project(Project& project, const std::filesystem::path& path,
                                           const util::WallClock& clock);

// Reads an archive into a new project; nothing else changes.
std::expected<Project, SvjError> load_project(const std::filesystem::path& path);

} // namespace plantora::document::svj
