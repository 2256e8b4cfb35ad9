#include "document/tar_reader.hpp"

#include "document/tar_scan.hpp"
#include "document/tar_utf8.hpp"
#include "util/utf8.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace plantora::document::tar {

namespace {

constexpr std::string_view invalid_utf8 = "stream did not contain valid UTF-8";
constexpr std::size_t chunk_size = 64 * 1024;

// Feeds libarchive from a source, in chunks (or all at once from memory).
struct Feed {
  const ByteSource* src;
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

// Hands the current member's data to `take` a chunk at a time; stops at the first error that
// the archive or `take` reports.
template <class Take>
std::expected<void, std::string> for_each_chunk(struct archive* a, Take take) {
  std::array<char, chunk_size> buf;
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buf.data(), buf.size());
    if (n < 0)
      return std::unexpected(archive_text(a, "damaged archive"));
    if (n == 0)
      return {};
    if (auto error = take(std::string_view(buf.data(), static_cast<std::size_t>(n))))
      return std::unexpected(std::move(*error));
  }
}

// A member to keep: read whole; what it holds is bounded by the file.
std::expected<std::string, std::string> read_kept(struct archive* a, struct archive_entry* entry,
                                                  std::uint64_t file_size) {
  std::string text;
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0)
    text.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(archive_entry_size(entry)), file_size)));
  if (auto read = for_each_chunk(a,
                                 [&](std::string_view chunk) -> std::optional<std::string> {
                                   text.append(chunk);
                                   return std::nullopt;
                                 });
      !read)
    return std::unexpected(read.error());
  if (!util::is_valid_utf8(text))
    return std::unexpected(std::string(invalid_utf8));
  return text;
}

// A member to drop: streamed and checked, never stored.
std::expected<void, std::string> check_dropped(struct archive* a) {
  Utf8Stream utf8;
  if (auto read = for_each_chunk(a,
                                 [&](std::string_view chunk) -> std::optional<std::string> {
                                   if (!utf8.feed(chunk))
                                     return std::string(invalid_utf8);
                                   return std::nullopt;
                                 });
      !read)
    return read;
  if (!utf8.finish())
    return std::unexpected(std::string(invalid_utf8));
  return {};
}

} // namespace

std::expected<void, std::string> read_members(const ByteSource& src, const MemberVisitor& visit) {
  if (auto layout = check_layout(src); !layout)
    return layout;

  std::unique_ptr<struct archive, ArchiveCloser> a(archive_read_new());
  if (!a)
    return std::unexpected("out of memory");
  archive_read_support_format_tar(a.get());
  Feed feed{&src, 0, {}, {}};
  if (!src.data())
    feed.buffer.resize(chunk_size);
  if (archive_read_open(a.get(), &feed, nullptr, read_callback, nullptr) != ARCHIVE_OK)
    return std::unexpected(archive_text(a.get(), "not a tar archive"));

  for (;;) {
    struct archive_entry* entry = nullptr;
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF)
      return {};
    if (r < ARCHIVE_WARN)
      return std::unexpected(archive_text(a.get(), "damaged archive"));
    // A pax path is UTF-8 already; ustar and GNU names are taken as the bytes they are, since
    // the C locale cannot convert them.
    const char* raw = archive_entry_pathname_utf8(entry);
    if (!raw)
      raw = archive_entry_pathname(entry);
    const std::string name = raw ? std::string(raw) : std::string();
    if (!raw || !util::is_valid_utf8(name))
      return std::unexpected("archive member name is not valid UTF-8");
    if (visit.keep(name)) {
      auto text = read_kept(a.get(), entry, src.size());
      if (!text)
        return std::unexpected(std::move(text.error()));
      visit.kept(name, std::move(*text));
    } else if (auto checked = check_dropped(a.get()); !checked) {
      return checked;
    }
  }
}

} // namespace plantora::document::tar
