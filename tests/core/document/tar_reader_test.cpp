// The members the reader sees are the ones libarchive walks, whatever the headers around them
// claim; a member's bytes never outgrow the file; a failing source is an error, not a crash.
#include "document/svj.hpp"
#include "document/tar_reader.hpp"

#include "support/deadline.hpp"
#include "support/tar_craft.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

namespace plantora::document::svj {
namespace {

using namespace plantora::testing;

std::string default_members() {
  Project p = Project::make_default();
  const std::string archive = *save_project_to_bytes(p, util::TestWallClock());
  return archive.substr(0, archive.size() - 2 * tar_block);
}

const std::string end_blocks(2 * tar_block, '\0');
constexpr std::string_view sparse_text = "I/O error: sparse archive members are not supported";

// Holes read as zeros would never end for the dropped member; the kept one would fill memory.
constexpr std::uint64_t endless = std::uint64_t{1} << 50;
constexpr std::uint64_t large = std::uint64_t{1} << 26;

struct Form {
  std::string what;
  std::string bytes;
  std::string error; // shown form; empty: opens
};

// Each form ends at once with its result, from memory and from a file (read in pieces); one
// that hangs ends the run instead of hanging it.
void expect_prompt(const std::vector<Form>& forms) {
  const TempDir dir;
  const std::filesystem::path file = dir.path / "form.svj";
  for (const Form& f : forms) {
    std::ofstream(file, std::ios::binary) << f.bytes;
    for (const bool from_file : {false, true}) {
      SCOPED_TRACE(f.what + (from_file ? ", file" : ", memory"));
      const auto start = std::chrono::steady_clock::now();
      const auto read = [&] {
        const Deadline deadline(f.what, std::chrono::seconds(5));
        return from_file ? load_project(file) : load_project_from_bytes(f.bytes);
      }();
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
      if (f.error.empty()) {
        EXPECT_TRUE(read) << read.error().to_string();
      } else {
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().to_string(), f.error);
      }
    }
  }
}

// Links, devices, folders and fifos (types 1 to 6) and volume labels have no data: libarchive
// reads the next header from the blocks their size field claims.
constexpr std::string_view dataless_types = "123456V";

TEST(TarReader, ASparseMemberHiddenBehindADatalessHeaderIsRefused) {
  const std::string members = default_members();
  std::vector<Form> forms;
  for (char type : dataless_types) {
    for (const auto& [name, real_size] :
         {std::pair{"notes.txt", endless}, {"config.json", large}}) {
      // The claimed 1024 bytes are exactly the sparse member's header and data.
      forms.push_back({std::string("type ") + type + ", " + name,
                       members + tar_header("hidden", 1024, type) +
                           gnu_sparse_member(name, real_size) + end_blocks,
                       std::string(sparse_text)});
    }
  }
  expect_prompt(forms);
}

TEST(TarReader, ARealSizeOnAPlainHeaderIsRefused) {
  const std::string members = default_members();
  std::vector<Form> forms;
  for (char type : std::string_view("0123456")) {
    for (const auto& [name, real_size] :
         {std::pair{"notes.txt", endless}, {"config.json", large}}) {
      const std::string data = type == '0' ? "0123456789" : "";
      forms.push_back({std::string("type ") + type + ", " + name,
                       members + with_real_size(tar_header(name, data.size(), type), real_size) +
                           tar_padded(data) + end_blocks,
                       std::string(sparse_text)});
    }
  }
  const std::string data(1000, 'a');
  forms.push_back({"real size below the stored bytes",
                   members + with_real_size(tar_header("notes.txt", data.size()), 10) +
                       tar_padded(data) + end_blocks,
                   std::string(sparse_text)});
  forms.push_back({"real size equal to the stored bytes",
                   members + with_real_size(tar_header("notes.txt", data.size()), data.size()) +
                       tar_padded(data) + end_blocks,
                   ""});
  expect_prompt(forms);
}

TEST(TarReader, TheSizeOfADatalessHeaderIsIgnored) {
  const std::string members = default_members();
  std::vector<Form> forms;
  // Far more than the file holds, and nothing of it is data.
  for (char type : dataless_types)
    forms.push_back({std::string("type ") + type,
                     tar_header("folder", std::uint64_t{1} << 20, type) + members + end_blocks,
                     ""});
  expect_prompt(forms);
}

// A source whose reads fail or throw, from a given offset on.
class FailingSource final : public tar::ByteSource {
public:
  FailingSource(std::string bytes, bool throws) : bytes_(std::move(bytes)), throws_(throws) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::expected<std::size_t, std::string> read_at(std::uint64_t offset, char* buf,
                                                  std::size_t n) const override {
    if (offset >= tar_block) {
      if (throws_)
        throw std::bad_alloc();
      return std::unexpected("Input/output error");
    }
    const std::size_t count = std::min<std::uint64_t>(n, tar_block - offset);
    std::memcpy(buf, bytes_.data() + offset, count);
    return count;
  }

private:
  std::string bytes_;
  bool throws_;
};

TEST(TarReader, AFailingReadEndsTheWalkWithItsError) {
  const std::string archive = default_members() + end_blocks;
  for (const auto& [throws, error] :
       {std::pair{false, "Input/output error"}, {true, "out of memory"}}) {
    SCOPED_TRACE(error);
    const FailingSource src(archive, throws);
    int seen = 0;
    const tar::MemberVisitor visit{[&](std::string_view) { return ++seen, true; },
                                   [](std::string_view, std::string&&) {}};
    const auto read = tar::read_members(src, visit);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), error);
    EXPECT_EQ(seen, 1);
  }
}

} // namespace
} // namespace plantora::document::svj
