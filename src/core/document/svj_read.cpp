/*
 * Loads a project archive. The tar reader keeps three named members whole and checks the rest, and
 * build_project then parses those three into a new Project. They are checked in a fixed order
 * (configuration, floors, project record), so the first one that is missing or fails to parse
 * decides the error. Both entry points run inside within_memory.
 */
#include "document/svj.hpp"
#include "document/svj_io.hpp"

#include "document/config.hpp"
#include "document/tar_reader.hpp"
#include "document/tar_source.hpp"

#include <algorithm>
#include <new>
#include <optional>

namespace plantora::document::svj {

namespace {

struct Kept {
  std::optional<std::string> config;
  std::optional<std::string> floors;
  std::optional<std::string> project;

  // Null for any other name, which makes the reader stream and drop that member.
  std::optional<std::string>* slot_for(std::string_view name) {
    if (name == "config.json")
      return &config;
    if (name == "floors.json")
      return &floors;
    if (name == "project.json")
      return &project;
    return nullptr;
  }
};

// Only the exact names count: letter case matters and "./config.json" is another member.
std::expected<Kept, SvjError> read_kept(const tar::ByteSource& src) {
  Kept kept;
  // A second member with a kept name overwrites the first, so the last one in the archive counts.
  const tar::MemberVisitor visit{
      [&](std::string_view name) { return kept.slot_for(name) != nullptr; },
      [&](std::string_view name, std::string&& text) { *kept.slot_for(name) = std::move(text); }};
  if (auto read = tar::read_members(src, visit); !read)
    return std::unexpected(io(std::move(read.error())));
  return kept;
}

std::expected<Project, SvjError> build_project(const Kept& kept) {
  const auto missing = [](std::string name) {
    return SvjError{SvjError::Kind::MissingFile, std::move(name)};
  };
  if (!kept.config)
    return std::unexpected(missing("config.json"));
  auto config = FloorPlanConfig::from_json(*kept.config);
  // A configuration that fails to parse becomes Serialization with the parser's text.
  if (!config)
    return std::unexpected(SvjError{SvjError::Kind::Serialization, config.error().to_string()});
  if (!kept.floors)
    return std::unexpected(missing("floors.json"));
  auto floors = parse_floors_json(*kept.floors);
  if (!floors)
    return std::unexpected(floors.error());
  // A project has at least one floor; an archive without any is not opened.
  if (floors->empty())
    return std::unexpected(SvjError{SvjError::Kind::Serialization, "floors.json holds no floor"});
  if (!kept.project)
    return std::unexpected(missing("project.json"));
  auto info = parse_project_json(*kept.project);
  if (!info)
    return std::unexpected(info.error());

  Project project;
  project.name = std::move(info->name);
  project.floors_mut() = std::move(*floors);
  project.config_mut() = std::move(*config);
  // The stored index is clamped to the last floor: with 3 floors, 7 becomes 2. Floors are not
  // empty here, so size() - 1 cannot wrap.
  project.selected_floor_index = static_cast<std::size_t>(
      std::min<std::uint64_t>(info->selected_floor_index, project.floors().size() - 1));
  return project;
}

} // namespace

std::expected<Project, SvjError> load_project_from_bytes(std::string_view bytes) {
  return within_memory([&]() -> std::expected<Project, SvjError> {
    const tar::MemorySource src(bytes);
    auto kept = read_kept(src);
    if (!kept)
      return std::unexpected(kept.error());
    return build_project(*kept);
  });
}

std::expected<Project, SvjError> load_project(const std::filesystem::path& path) {
  return within_memory([&]() -> std::expected<Project, SvjError> {
    auto src = tar::FileSource::open(path);
    // A file that cannot be opened is reported as Io with the source's message.
    if (!src)
      return std::unexpected(io(std::move(src.error())));
    auto kept = read_kept(*src);
    if (!kept)
      return std::unexpected(kept.error());
    return build_project(*kept);
  });
}

} // namespace plantora::document::svj
