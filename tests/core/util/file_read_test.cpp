// Every reader of a file the user names refuses anything but a regular file at once: a named
// pipe must not freeze the window until some other process writes into it.
#include "util/file_read.hpp"

#include "document/recent_files.hpp"
#include "document/svj.hpp"
#include "imaging/picture_file.hpp"
#include "importing/svg_import.hpp"
#include "support/fifo_watchdog.hpp"
#include "support/temp_dir.hpp"
#include "util/uuid.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace plantora::util {
namespace {

namespace fs = std::filesystem;

// Fixture for the file-reading tests: it inherits a temporary folder from testing::TempDir, whose
// path member holds the files each test makes.
class FileRead : public ::testing::Test, protected testing::TempDir {
protected:
  // Writes the bytes to a file of that name in the temporary folder, in binary mode so no newline
  // translation changes them, and returns its path. The ofstream is a temporary, so it is flushed
  // and closed before the path is returned.
  fs::path put(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // dir_ is a reference to the base class's path member; base classes are built before members, so
  // it is already valid here.
  const fs::path& dir_ = path;
};

// read_file takes a path and a byte bound and returns either the contents or an error message.
TEST_F(FileRead, RegularFilesOnlyWithinTheBound) {
  const fs::path ten = put("ten", "0123456789");
  fs::create_symlink(ten, dir_ / "link");
  testing::FifoWatchdog fifo(dir_ / "fifo");
  fs::create_symlink(fifo.path(), dir_ / "link_to_fifo");
  struct Case {
    fs::path path;
    std::size_t max;
    std::expected<std::string, std::string> result;
  };
  // Each case pairs a path and bound with the expected outcome. A symlink to a regular file is
  // followed. The bound is inclusive, so an empty file passes with 0 and ten bytes fail with 9. A
  // symlink to a pipe and /dev/null are both refused.
  const Case cases[] = {
      {ten, 10, "0123456789"},
      {dir_ / "link", 10, "0123456789"},
      {put("empty", ""), 0, ""},
      {ten, 9, std::unexpected("File is larger than 9 bytes")},
      {dir_ / "missing", 10, std::unexpected("No such file or directory")},
      {dir_, 10, std::unexpected("Is a directory")},
      {fifo.path(), 10, std::unexpected("Not a regular file")},
      {dir_ / "link_to_fifo", 10, std::unexpected("Not a regular file")},
      {"/dev/null", 10, std::unexpected("Not a regular file")},
  };
  for (const Case& c : cases) {
    const auto got = read_file(c.path, c.max);
    EXPECT_EQ(got.has_value(), c.result.has_value()) << c.path;
    // Compares the value or the error text in one expectation, so a case that lands on the wrong
    // side still prints both strings.
    EXPECT_EQ(got ? *got : got.error(), c.result ? *c.result : c.result.error()) << c.path;
  }
  // This check confirms that no read above waited on the pipe.
  EXPECT_FALSE(fifo.fired());
}

// Project open (and a Recent Files entry), SVG import, background pictures and the recent list.
TEST_F(FileRead, EveryEntryPointRefusesANamedPipeAtOnce) {
  SequenceUuidSource uuids;
  const document::Floor floor("ground", "Ground");
  struct Case {
    const char* what;
    std::function<std::string(const fs::path&)> error;
    std::string expected;
  };
  // Each case wraps one entry point in a lambda that returns its error as text, so a single loop
  // can test them all. Errors from a project load and an SVG import carry their own prefixes in
  // front of "Not a regular file".
  const Case cases[] = {
      {"project",
       [](const fs::path& p) { return document::svj::load_project(p).error().to_string(); },
       "I/O error: Not a regular file"},
      {"svg import",
       [&](const fs::path& p) { return importing::import_svg_file(p, floor, uuids).error(); },
       "Failed to read file: Not a regular file"},
      {"picture", [](const fs::path& p) { return imaging::read_picture_file(p).error(); },
       "Not a regular file"},
      {"recent list",
       [](const fs::path& p) {
         // read_recent_files returns no error, so a refused pipe can only show up as an empty
         // list.
         return document::read_recent_files(p).empty() ? std::string("empty") : "entries";
       },
       "empty"},
  };
  for (const Case& c : cases) {
    // Each case gets a watchdog of its own, so fired() below reports on that entry point alone.
    testing::FifoWatchdog fifo(dir_ / "pipe");
    EXPECT_EQ(c.error(fifo.path()), c.expected) << c.what;
    EXPECT_FALSE(fifo.fired()) << c.what << " waited on the pipe";
  }
}

} // namespace
} // namespace plantora::util
