/*
 * Writes the project archive and parses its JSON records. write_archive adds members in a fixed
 * order (configuration, one SVG per floor, floors, metadata, project record) and stops at the
 * first failure. The file save streams into a temporary file through write_file_atomic, and the
 * memory save collects the bytes in a string sink. Both run inside within_memory, so running out
 * of memory becomes an Io error.
 */
#include "document/svj.hpp"
#include "document/svj_io.hpp"

#include "document/floor_member.hpp"
#include "document/floors_json.hpp"
#include "exporting/floor_svg.hpp"
#include "util/atomic_file.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"

namespace plantora::document::svj {

namespace {

SvjError serialization(const json::Error& e) {
  return {SvjError::Kind::Serialization, e.to_string()};
}

constexpr json::FieldReader<ProjectInfo> project_fields[] = {
    {{"name"}, [](json::Reader& r, ProjectInfo& p) { return r.read_string_value(p.name); }},
    {{"selected_floor_index"},
     [](json::Reader& r, ProjectInfo& p) {
       // Any u64 is accepted here; the loader later clamps it to the last floor.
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
  // Reached only for a kind outside the enumeration, which returns the bare message.
  return message;
}

SvjMetadata SvjMetadata::make_default(const util::WallClock& clock) {
  const std::int64_t now = clock.unix_seconds();
  SvjMetadata m;
  // A clock before the epoch is stamped as "0": for example, -5 becomes "0".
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
  // finish rejects text after the record; both failures report the reader's error as
  // Serialization.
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

std::expected<void, SvjError> as_svj(std::expected<void, std::string>&& r) {
  if (!r)
    return std::unexpected(io(std::move(r.error())));
  return {};
}

// The members in their order, each streamed into the archive as it is produced. The caller has
// synchronised the configuration.
std::expected<void, SvjError> write_archive(const Project& project, const util::WallClock& clock,
                                            tar::TarWriter& archive) {
  // Streamed, so the pretty text is never held whole.
  if (auto r = as_svj(archive.add_streamed(
          "config.json",
          [&](const util::TextSink& to) { project.config().write_json_pretty(to); }));
      !r)
    return r;
  // Each floor's member name comes from its id through floor_member_name.
  for (const Floor& floor : project.floors()) {
    if (auto r = as_svj(archive.add_streamed(
            floor_member_name(floor.id),
            [&](const util::TextSink& to) { exporting::write_floor_svg(floor, to); }));
        !r)
      return r;
  }
  if (auto r = as_svj(archive.add_streamed(
          "floors.json",
          [&](const util::TextSink& to) { write_floors_json(project.floors(), to); }));
      !r)
    return r;
  if (auto r =
          add_file_to_tar(archive, "metadata.json", SvjMetadata::make_default(clock).to_json());
      !r)
    return r;
  if (auto r = add_file_to_tar(archive, "project.json",
                               ProjectInfo{project.name, project.selected_floor_index}.to_json());
      !r)
    return r;
  // Closing the archive can fail too, and that failure is reported as Io like the members'.
  return as_svj(archive.finish());
}

std::expected<void, SvjError> save_project_streamed(Project& project,
                                                    const std::filesystem::path& path,
                                                    const util::WallClock& clock) {
  project.sync_config_from_floors();
  // The archive's own errors keep their kind; the file's are `Io` with the system's text.
  std::expected<void, SvjError> archived;
  // The archive is written inside the atomic write's callback; an error returned from it keeps the
  // temporary file from replacing path.
  auto written = util::write_file_atomic(path, [&](int fd) -> std::expected<void, std::string> {
    tar::FileSink sink(fd);
    tar::TarWriter archive(clock, sink);
    archived = write_archive(project, clock, archive);
    // Only the message crosses write_file_atomic; the full error stays in archived.
    if (!archived)
      return std::unexpected(archived.error().message);
    return {};
  });
  // When the archive failed, written carries the same message, so returning archived first keeps
  // the error exactly as write_archive built it.
  if (!archived)
    return archived;
  // Otherwise the file write failed on its own, and that is reported as Io with its text.
  if (!written)
    return std::unexpected(io(std::move(written.error())));
  return {};
}

} // namespace

// The same members in the same order as the file save; only the sink differs.
std::expected<std::string, SvjError> save_project_to_bytes(Project& project,
                                                           const util::WallClock& clock) {
  return within_memory([&]() -> std::expected<std::string, SvjError> {
    // The sync runs inside the guard, so running out of memory there is also reported as Io.
    project.sync_config_from_floors();
    tar::StringSink sink;
    tar::TarWriter archive(clock, sink);
    if (auto written = write_archive(project, clock, archive); !written)
      return std::unexpected(written.error());
    return std::move(sink.bytes);
  });
}

std::expected<void, SvjError> save_project(Project& project, const std::filesystem::path& path,
                                           const util::WallClock& clock) {
  // The temporary file goes with the unwinding; the earlier file stays whole.
  return within_memory([&] { return save_project_streamed(project, path, clock); });
}

} // namespace plantora::document::svj
