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

constexpr json::FieldReader<ProjectInfo> project_fields[] = {
    {{"name"}, [](json::Reader& r, ProjectInfo& p) { return r.read_string_value(p.name); }},
    {{"selected_floor_index"},
     [](json::Reader& r, ProjectInfo& p) {
       return r.read_unsigned_value(p.selected_floor_index, UINT64_MAX, "u64");
     }},
};
constexpr auto project_record = json::record_reader("struct ProjectInfo", project_fields);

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
  const bool ok = json::read_record(r, project_record, info);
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

namespace {

// The texts of one save; the archive's pieces point into them.
struct SaveTexts {
  std::string config;
  std::vector<std::string> pictures;
  std::vector<std::string> names;
  std::string floors;
  std::string metadata;
  std::string info;
};

std::expected<void, SvjError> build_archive(Project& project, const util::WallClock& clock,
                                            SaveTexts& texts, tar::TarWriter& archive) {
  project.sync_config_from_floors();
  auto config = project.config().to_json_pretty();
  if (!config)
    return std::unexpected(SvjError{SvjError::Kind::Serialization, std::move(config.error())});
  texts.config = std::move(*config);
  if (auto r = add_file_to_tar(archive, "config.json", texts.config); !r)
    return r;
  texts.pictures.reserve(project.floors().size());
  texts.names.reserve(project.floors().size());
  for (const Floor& floor : project.floors()) {
    texts.names.push_back("floors/" + floor.id + ".svg");
    texts.pictures.push_back(exporting::floor_to_svg(floor));
    if (auto r = add_file_to_tar(archive, texts.names.back(), texts.pictures.back()); !r)
      return r;
  }
  texts.floors = floors_to_json(project.floors());
  if (auto r = add_file_to_tar(archive, "floors.json", texts.floors); !r)
    return r;
  texts.metadata = SvjMetadata::make_default(clock).to_json();
  if (auto r = add_file_to_tar(archive, "metadata.json", texts.metadata); !r)
    return r;
  texts.info = ProjectInfo{project.name, project.selected_floor_index}.to_json();
  if (auto r = add_file_to_tar(archive, "project.json", texts.info); !r)
    return r;
  archive.finish();
  return {};
}

} // namespace

std::expected<std::string, SvjError> save_project_to_bytes(Project& project,
                                                           const util::WallClock& clock) {
  SaveTexts texts;
  tar::TarWriter archive(clock);
  if (auto built = build_archive(project, clock, texts, archive); !built)
    return std::unexpected(built.error());
  return archive.bytes();
}

std::expected<void, SvjError> save_project(Project& project, const std::filesystem::path& path,
                                           const util::WallClock& clock) {
  SaveTexts texts;
  tar::TarWriter archive(clock);
  if (auto built = build_archive(project, clock, texts, archive); !built)
    return built;
  if (auto written = util::write_file_atomic(path, archive.pieces()); !written)
    return std::unexpected(io(std::move(written.error())));
  return {};
}

} // namespace plantora::document::svj
