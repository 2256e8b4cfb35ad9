// Reading a project archive: the layout is checked first, then libarchive resolves the members.
#include "document/svj.hpp"

#include "document/config.hpp"
#include "document/tar_scan.hpp"
#include "document/tar_source.hpp"
#include "document/tar_utf8.hpp"
#include "util/utf8.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace plantora::document::svj {

namespace {

constexpr std::string_view invalid_utf8 = "stream did not contain valid UTF-8";
constexpr std::size_t chunk_size = 64 * 1024;

SvjError io(std::string message) {
  return {SvjError::Kind::Io, std::move(message)};
}

// Feeds libarchive from a source, in chunks (or all at once from memory).
struct Feed {
  const tar::ByteSource* src;
  std::uint64_t offset = 0;
  std::vector<char> buffer;
  std::string error;
};

la_ssize_t read_callback(struct archive* a, void* user, const void** out) {
  auto& feed = *static_cast<Feed*>(user);
  if (const char* data = feed.src->data()) {
    const std::uint64_t left = feed.src->size() - feed.offset;
    *out = data + feed.offset;
    feed.offset += left;
    return static_cast<la_ssize_t>(left);
  }
  auto got = feed.src->read_at(feed.offset, feed.buffer.data(), feed.buffer.size());
  if (!got) {
    feed.error = got.error();
    archive_set_error(a, EIO, "%s", feed.error.c_str());
    return -1;
  }
  feed.offset += *got;
  *out = feed.buffer.data();
  return static_cast<la_ssize_t>(*got);
}

struct ArchiveCloser {
  void operator()(struct archive* a) const { archive_read_free(a); }
};

std::string archive_text(struct archive* a, std::string_view fallback) {
  const char* text = archive_error_string(a);
  return text ? std::string(text) : std::string(fallback);
}

struct Kept {
  std::optional<std::string> config;
  std::optional<std::string> floors;
  std::optional<std::string> project;
};

std::optional<std::string>* slot_for(Kept& kept, std::string_view name) {
  if (name == "config.json")
    return &kept.config;
  if (name == "floors.json")
    return &kept.floors;
  if (name == "project.json")
    return &kept.project;
  return nullptr;
}

// A member to keep: read whole, at most the cap.
std::expected<std::string, SvjError> read_kept(struct archive* a, struct archive_entry* entry,
                                               std::string_view name) {
  const std::string too_large = "archive member " + std::string(name) + " is larger than " +
                                std::to_string(tar::max_kept_member_bytes >> 20) + " MiB";
  std::string text;
  if (archive_entry_size_is_set(entry)) {
    const auto size = archive_entry_size(entry);
    if (size < 0 || static_cast<std::uint64_t>(size) > tar::max_kept_member_bytes)
      return std::unexpected(io(too_large));
    text.reserve(static_cast<std::size_t>(size));
  }
  std::array<char, chunk_size> buf;
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buf.data(), buf.size());
    if (n < 0)
      return std::unexpected(io(archive_text(a, "damaged archive")));
    if (n == 0)
      break;
    if (text.size() + static_cast<std::size_t>(n) > tar::max_kept_member_bytes)
      return std::unexpected(io(too_large));
    text.append(buf.data(), static_cast<std::size_t>(n));
  }
  if (!util::is_valid_utf8(text))
    return std::unexpected(io(std::string(invalid_utf8)));
  return text;
}

// A member to drop: streamed and checked, never stored.
std::expected<void, SvjError> check_dropped(struct archive* a) {
  tar::Utf8Stream utf8;
  std::array<char, chunk_size> buf;
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buf.data(), buf.size());
    if (n < 0)
      return std::unexpected(io(archive_text(a, "damaged archive")));
    if (n == 0)
      break;
    if (!utf8.feed({buf.data(), static_cast<std::size_t>(n)}))
      return std::unexpected(io(std::string(invalid_utf8)));
  }
  if (!utf8.finish())
    return std::unexpected(io(std::string(invalid_utf8)));
  return {};
}

std::expected<Kept, SvjError> read_members(const tar::ByteSource& src) {
  if (auto layout = tar::check_layout(src); !layout)
    return std::unexpected(io(std::move(layout.error())));

  std::unique_ptr<struct archive, ArchiveCloser> a(archive_read_new());
  if (!a)
    return std::unexpected(io("out of memory"));
  archive_read_support_format_tar(a.get());
  // Names are stored as UTF-8 bytes whatever the locale; take them as they stand.
  archive_read_set_format_option(a.get(), "tar", "hdrcharset", "UTF-8");
  Feed feed{&src, 0, {}, {}};
  if (!src.data())
    feed.buffer.resize(chunk_size);
  if (archive_read_open(a.get(), &feed, nullptr, read_callback, nullptr) != ARCHIVE_OK)
    return std::unexpected(io(archive_text(a.get(), "not a tar archive")));

  Kept kept;
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF)
      break;
    if (r < ARCHIVE_WARN)
      return std::unexpected(io(archive_text(a.get(), "damaged archive")));
    const char* raw = archive_entry_pathname(entry);
    const std::string_view name = raw ? std::string_view(raw) : std::string_view();
    if (!raw || !util::is_valid_utf8(name))
      return std::unexpected(io("archive member name is not valid UTF-8"));
    if (auto* slot = slot_for(kept, name)) {
      const std::string owned(name);
      auto text = read_kept(a.get(), entry, owned);
      if (!text)
        return std::unexpected(text.error());
      *slot = std::move(*text);
    } else if (auto checked = check_dropped(a.get()); !checked) {
      return std::unexpected(checked.error());
    }
  }
  return kept;
}

std::expected<Project, SvjError> build_project(const Kept& kept) {
  const auto missing = [](std::string name) {
    return SvjError{SvjError::Kind::MissingFile, std::move(name)};
  };
  if (!kept.config)
    return std::unexpected(missing("config.json"));
  auto config = FloorPlanConfig::from_json(*kept.config);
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
  project.floors = std::move(*floors);
  project.config = std::move(*config);
  project.selected_floor_index = static_cast<std::size_t>(
      std::min<std::uint64_t>(info->selected_floor_index, project.floors.size() - 1));
  return project;
}

} // namespace

std::expected<Project, SvjError> load_project_from_bytes(std::string_view bytes) {
  const tar::MemorySource src(bytes);
  auto kept = read_members(src);
  if (!kept)
    return std::unexpected(kept.error());
  return build_project(*kept);
}

std::expected<Project, SvjError> load_project(const std::filesystem::path& path) {
  auto src = tar::FileSource::open(path);
  if (!src)
    return std::unexpected(io(std::move(src.error())));
  auto kept = read_members(*src);
  if (!kept)
    return std::unexpected(kept.error());
  return build_project(*kept);
}

} // namespace plantora::document::svj
