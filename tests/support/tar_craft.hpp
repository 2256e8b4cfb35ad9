#pragma once
// Header blocks put together by hand, for archives that the writer would never make.

#include "document/tar_writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace plantora::testing {

inline constexpr std::size_t tar_block = document::tar::block_size;

// The checksum of a header block made right again after an edit.
inline void fix_checksum(char* h) {
  std::memset(h + 148, ' ', 8);
  unsigned sum = 0;
  for (std::size_t i = 0; i < tar_block; ++i)
    sum += static_cast<unsigned char>(h[i]);
  std::snprintf(h + 148, 8, "%07o", sum);
}

// A GNU header of our writer with another type and, if given, another size field.
inline std::string tar_header(std::string_view name, std::uint64_t size, char type = '\0',
                              std::string_view size_field = {}) {
  char h[tar_block];
  EXPECT_TRUE(document::tar::fill_header(h, name, size, 0));
  h[156] = type;
  if (!size_field.empty())
    std::memcpy(h + 124, size_field.data(), size_field.size());
  fix_checksum(h);
  return std::string(h, sizeof h);
}

// A 12-byte numeric field at `at` set to `value` in the GNU base-256 form.
inline void put_base256(std::string& header, std::size_t at, std::uint64_t value) {
  char field[12] = {'\x80'};
  for (int i = 0; i < 8; ++i)
    field[4 + i] = static_cast<char>(value >> (56 - 8 * i));
  std::memcpy(header.data() + at, field, sizeof field);
}

// The GNU real-size field, which only sparse members should carry, set to `bytes`.
inline std::string with_real_size(std::string header, std::uint64_t bytes) {
  put_base256(header, 483, bytes);
  fix_checksum(header.data());
  return header;
}

inline std::string tar_padded(std::string content) {
  content.append(document::tar::padded_size(content.size()) - content.size(), '\0');
  return content;
}

inline std::string pax_record(std::string_view key, std::string_view value) {
  // The length counts its own digits.
  std::size_t len = key.size() + value.size() + 3;
  len += std::to_string(len).size();
  len = key.size() + value.size() + 3 + std::to_string(len).size();
  return std::to_string(len) + " " + std::string(key) + "=" + std::string(value) + "\n";
}

// An old GNU sparse member: 10 stored bytes at the end of `real_size` bytes, the rest holes.
inline std::string gnu_sparse_member(std::string_view name, std::uint64_t real_size) {
  std::string h = with_real_size(tar_header(name, 10, 'S'), real_size);
  put_base256(h, 386, real_size - 10);            // where the stored piece begins
  std::memcpy(h.data() + 398, "00000000012", 12); // and its length
  fix_checksum(h.data());
  return h + tar_padded("0123456789");
}

} // namespace plantora::testing
