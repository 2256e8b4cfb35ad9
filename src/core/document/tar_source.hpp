#pragma once
// The bytes of an archive to read: a file read piecewise at offsets, or memory.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace plantora::document::tar {

class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Up to `n` bytes at `offset` into `buf`; 0 only at the end. The error is the system's text.
  virtual std::expected<std::size_t, std::string> read_at(std::uint64_t offset, char* buf,
                                                          std::size_t n) const = 0;
  // The bytes themselves when they are in memory already.
  virtual const char* data() const { return nullptr; }
};

class MemorySource final : public ByteSource {
public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::expected<std::size_t, std::string> read_at(std::uint64_t offset, char* buf,
                                                  std::size_t n) const override;
  const char* data() const override { return bytes_.data(); }

private:
  std::string_view bytes_;
};

// A regular file, opened for reading; its size is taken when it is opened.
class FileSource final : public ByteSource {
public:
  static std::expected<FileSource, std::string> open(const std::filesystem::path& path);
  FileSource(FileSource&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  FileSource& operator=(FileSource&&) = delete;
  ~FileSource() override;

  std::uint64_t size() const override { return size_; }
  std::expected<std::size_t, std::string> read_at(std::uint64_t offset, char* buf,
                                                  std::size_t n) const override;

private:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::uint64_t size_;
};

// Reads exactly `n` bytes at `offset`; a short read is an error.
std::expected<void, std::string> read_exact(const ByteSource& src, std::uint64_t offset, char* buf,
                                            std::size_t n);

} // namespace plantora::document::tar
