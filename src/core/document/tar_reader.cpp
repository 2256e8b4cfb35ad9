#include "document/tar_reader.hpp"

#include "document/tar_utf8.hpp"
#include "document/tar_writer.hpp"
#include "util/utf8.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace plantora::document::tar {

namespace {

constexpr std::string_view invalid_utf8 = "stream did not contain valid UTF-8";
// The program never writes them, and their holes would have to be read as if they were stored.
constexpr std::string_view sparse_refused = "sparse archive members are not supported";
constexpr std::size_t chunk_size = 64 * 1024;

// Feeds libarchive from a source, in chunks (or all at once from memory). Nothing may unwind
// through libarchive's C frames: what goes wrong inside the callback is kept here and reported
// once libarchive has returned.
struct Feed {
  const ByteSource* src;
  std::uint64_t offset = 0;
  std::vector<char> buffer;
  std::optional<std::string> failure;
  std::exception_ptr caught;

  la_ssize_t next(const void** out) {
    if (const char* data = src->data()) {
      const std::uint64_t left = src->size() - offset;
      *out = data + offset;
      offset += left;
      return static_cast<la_ssize_t>(left);
    }
    auto got = src->read_at(offset, buffer.data(), buffer.size());
    if (!got) {
      failure = std::move(got.error());
      return ARCHIVE_FATAL;
    }
    offset += *got;
    *out = buffer.data();
    return static_cast<la_ssize_t>(*got);
  }
};

la_ssize_t read_callback(struct archive* a, void* user, const void** out) noexcept {
  auto& feed = *static_cast<Feed*>(user);
  try {
    const la_ssize_t got = feed.next(out);
    if (got < 0)
      archive_set_error(a, EIO, "%s", feed.failure->c_str());
    return got;
  } catch (...) {
    feed.caught = std::current_exception();
    archive_set_error(a, ENOMEM, "the archive could not be read");
    return ARCHIVE_FATAL;
  }
}

struct ArchiveCloser {
  void operator()(struct archive* a) const { archive_read_free(a); }
};

class Reader {
public:
  explicit Reader(const ByteSource& src) : feed_{&src, 0, {}, {}, {}} {
    if (!src.data())
      feed_.buffer.resize(chunk_size);
  }

  std::expected<void, std::string> read(const MemberVisitor& visit);

private:
  // The error of a failed libarchive call: what the source said, else libarchive's own text.
  std::unexpected<std::string> failed(std::string_view fallback) const;
  std::expected<void, std::string> check_header(int result, struct archive_entry* entry) const;
  template <class Take>
  std::expected<void, std::string> for_each_block(struct archive_entry* entry, Take take);
  std::expected<std::string, std::string> read_kept(struct archive_entry* entry);
  std::expected<void, std::string> check_dropped(struct archive_entry* entry);

  Feed feed_;
  std::unique_ptr<struct archive, ArchiveCloser> a_;
};

std::unexpected<std::string> Reader::failed(std::string_view fallback) const {
  if (feed_.caught) {
    try {
      std::rethrow_exception(feed_.caught);
    } catch (const std::bad_alloc&) {
      return std::unexpected(std::string("out of memory"));
    } catch (const std::exception& e) {
      return std::unexpected(std::string(e.what()));
    } catch (...) {
      return std::unexpected(std::string(fallback));
    }
  }
  if (feed_.failure)
    return std::unexpected(*feed_.failure);
  const char* text = archive_error_string(a_.get());
  return std::unexpected(text ? std::string(text) : std::string(fallback));
}

// Decided on the entry as libarchive made it from every header it read for this member.
std::expected<void, std::string> Reader::check_header(int result,
                                                      struct archive_entry* entry) const {
  // A warning without a name: libarchive gave up on a chain of headers.
  if (result == ARCHIVE_WARN && !archive_entry_pathname(entry) &&
      !archive_entry_pathname_utf8(entry))
    return failed("damaged archive");
  if (archive_entry_sparse_count(entry) > 0)
    return std::unexpected(std::string(sparse_refused));
  return {};
}

// Hands the member's bytes to `take` in the pieces libarchive yields. Those are read from the
// file, so they are contiguous and never more than the file holds after the header; and they
// add up to the member's size unless a real size was given for fewer stored bytes (a sparse
// member in disguise, whose missing bytes libarchive would invent as zeros).
template <class Take>
std::expected<void, std::string> Reader::for_each_block(struct archive_entry* entry, Take take) {
  const bool sized = archive_entry_size_is_set(entry) != 0;
  const std::uint64_t size =
      sized ? static_cast<std::uint64_t>(std::max<la_int64_t>(0, archive_entry_size(entry)))
            : std::numeric_limits<std::uint64_t>::max();
  const la_int64_t start = archive_filter_bytes(a_.get(), -1);
  const std::uint64_t remain =
      start < 0 ? 0 : feed_.src->size() - std::min<std::uint64_t>(start, feed_.src->size());
  std::uint64_t total = 0;
  for (;;) {
    const void* block = nullptr;
    std::size_t n = 0;
    la_int64_t offset = 0;
    const int r = archive_read_data_block(a_.get(), &block, &n, &offset);
    if (r == ARCHIVE_EOF)
      break;
    if (r != ARCHIVE_OK)
      return failed("damaged archive");
    if (offset < 0 || static_cast<std::uint64_t>(offset) != total)
      return std::unexpected(std::string(sparse_refused));
    if (n > remain - total)
      return std::unexpected("damaged archive: a member holds more bytes than the file");
    total += n;
    if (total > size)
      return std::unexpected(std::string(sparse_refused));
    if (auto error = take(std::string_view(static_cast<const char*>(block), n)))
      return std::unexpected(std::move(*error));
  }
  if (sized && total != size)
    return std::unexpected(std::string(sparse_refused));
  return {};
}

// A member to keep: read whole; what it holds is bounded by the file.
std::expected<std::string, std::string> Reader::read_kept(struct archive_entry* entry) {
  std::string text;
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0)
    text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(archive_entry_size(entry)), feed_.src->size())));
  if (auto read = for_each_block(entry,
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
std::expected<void, std::string> Reader::check_dropped(struct archive_entry* entry) {
  Utf8Stream utf8;
  if (auto read = for_each_block(entry,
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

std::expected<void, std::string> Reader::read(const MemberVisitor& visit) {
  a_.reset(archive_read_new());
  if (!a_)
    return std::unexpected("out of memory");
  archive_read_support_format_tar(a_.get());
  if (archive_read_open(a_.get(), &feed_, nullptr, read_callback, nullptr) != ARCHIVE_OK)
    return failed("not a tar archive");

  for (;;) {
    struct archive_entry* entry = nullptr;
    const int r = archive_read_next_header(a_.get(), &entry);
    if (r == ARCHIVE_EOF)
      return {};
    // A retry would skip the damaged header and go on past it.
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
      return failed("damaged archive");
    if (auto checked = check_header(r, entry); !checked)
      return checked;
    // A pax path is UTF-8 already; ustar and GNU names are taken as the bytes they are, since
    // the C locale cannot convert them.
    const char* raw = archive_entry_pathname_utf8(entry);
    if (!raw)
      raw = archive_entry_pathname(entry);
    const std::string name = raw ? std::string(raw) : std::string();
    if (!raw || !util::is_valid_utf8(name))
      return std::unexpected("archive member name is not valid UTF-8");
    if (visit.keep(name)) {
      auto text = read_kept(entry);
      if (!text)
        return std::unexpected(std::move(text.error()));
      visit.kept(name, std::move(*text));
    } else if (auto checked = check_dropped(entry); !checked) {
      return checked;
    }
  }
}

} // namespace

std::expected<void, std::string> read_members(const ByteSource& src, const MemberVisitor& visit) {
  if (src.size() == 0)
    return std::unexpected("the file is empty, not a project archive");
  if (src.size() > max_archive_bytes)
    return std::unexpected("the file is larger than " + size_text(max_archive_bytes) +
                           ", not a project archive");
  Reader reader(src);
  return reader.read(visit);
}

} // namespace plantora::document::tar
