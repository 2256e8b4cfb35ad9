#include "document/svj.hpp"

#include "document/floors_json.hpp"
#include "exporting/floor_svg.hpp"
#include "util/atomic_file.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"

namespace plantora::document::svj {

namespace {

SvjError io(std::string message) {
  return {SvjError::Kind::Io, std::move(message)};
}

SvjError serialization(const json::Error& e) {
  return {SvjError::Kind::Serialization, e.to_string()};
}

constexpr json::Field project_fields[] = {{"name"}, {"selected_floor_index"}};
constexpr json::RecordSpec project_spec{"struct ProjectInfo", project_fields};

} // namespace

std::string SvjError::to_string() const {
  switch (kind) {
  case Kind::Io:
    return "I/O error: " + message;
  case Kind::Serialization:
    return "Serialization error: " + message;
  case Kind::MissingFile:
    return "Missing file in archive: " + message;
  }
  return message;
}

SvjMetadata SvjMetadata::make_default(const util::WallClock& clock) {
  const std::int64_t now = clock.unix_seconds();
  SvjMetadata m;
  m.created_at = std::to_string(now < 0 ? 0 : now);
  m.modified_at = m.created_at;
  return m;
}

std::string SvjMetadata::to_json() const {
  const json::FlatMember members[] = {
      json::FlatMember::string("version", version),
      json::FlatMember::string("app_name", app_name),
      json::FlatMember::string("created_at", created_at),
      json::FlatMember::string("modified_at", modified_at),
  };
  json::Writer w;
  w.flat_object(members);
  return w.take();
}

std::string ProjectInfo::to_json() const {
  const json::FlatMember members[] = {
      json::FlatMember::string("name", name),
      json::FlatMember::unsigned_int("selected_floor_index", selected_floor_index),
  };
  json::Writer w;
  w.flat_object(members);
  return w.take();
}

std::expected<ProjectInfo, SvjError> parse_project_json(std::string_view text) {
  json::Reader r(text);
  ProjectInfo info;
  const bool ok = json::read_record(r, project_spec, [&](std::size_t i) {
    if (i == 0)
      return r.read_string_value(info.name);
    return r.read_unsigned_value(info.selected_floor_index, UINT64_MAX, "u64");
  });
  if (!ok || !r.finish())
    return std::unexpected(serialization(r.error()));
  return info;
}

std::expected<std::vector<Floor>, SvjError> parse_floors_json(std::string_view text) {
  auto floors = document::parse_floors_json(text);
  if (!floors)
    return std::unexpected(serialization(floors.error()));
  return std::move(*floors);
}

std::expected<void, SvjError> add_file_to_tar(tar::TarWriter& archive, std::string_view name,
                                              std::string_view bytes) {
  if (auto added = archive.add(name, bytes); !added)
    return std::unexpected(io(std::move(added.error())));
  return {};
}

std::expected<std::string, SvjError> save_project_to_bytes(Project& project,
                                                           const util::WallClock& clock) {
  project.sync_config_from_floors();
  auto config = project.config.to_json_pretty();
  if (!config)
    return std::unexpected(SvjError{SvjError::Kind::Serialization, std::move(config.error())});

  std::vector<std::string> pictures;
  pictures.reserve(project.floors.size());
  std::size_t total = config->size();
  for (const Floor& floor : project.floors) {
    pictures.push_back(exporting::floor_to_svg(floor));
    total += pictures.back().size();
  }
  const std::string floors = floors_to_json(project.floors);
  const std::string metadata = SvjMetadata::make_default(clock).to_json();
  const std::string info = ProjectInfo{project.name, project.selected_floor_index}.to_json();
  total += floors.size() + metadata.size() + info.size();

  tar::TarWriter archive(clock);
  archive.reserve(total + (pictures.size() + 4) * 2 * tar::block_size + 2 * tar::block_size);
  if (auto r = add_file_to_tar(archive, "config.json", *config); !r)
    return std::unexpected(r.error());
  for (std::size_t i = 0; i < project.floors.size(); ++i) {
    const std::string name = "floors/" + project.floors[i].id + ".svg";
    if (auto r = add_file_to_tar(archive, name, pictures[i]); !r)
      return std::unexpected(r.error());
  }
  if (auto r = add_file_to_tar(archive, "floors.json", floors); !r)
    return std::unexpected(r.error());
  if (auto r = add_file_to_tar(archive, "metadata.json", metadata); !r)
    return std::unexpected(r.error());
  if (auto r = add_file_to_tar(archive, "project.json", info); !r)
    return std::unexpected(r.error());
  archive.finish();
  return archive.take();
}

std::expected<void, SvjError> save_project(Project& project, const std::filesystem::path& path,
                                           const util::WallClock& clock) {
  auto bytes = save_project_to_bytes(project, clock);
  if (!bytes)
    return std::unexpected(bytes.error());
  if (auto written = util::write_file_atomic(path, *bytes); !written)
    return std::unexpected(io(std::move(written.error())));
  return {};
}

} // namespace plantora::document::svj
