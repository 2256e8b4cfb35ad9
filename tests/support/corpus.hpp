#pragma once
// Files of a test folder read whole, and the fuzzing corpora under tests/corpus replayed.

#include "support/deadline.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace plantora::testing {

inline std::string read_binary_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// Calls `check` with every input of tests/corpus/`corpus`, each traced by its file name and
// bounded in time, so an input that hangs ends the run with its name.
inline void for_each_corpus_input(const std::string& corpus,
                                  const std::function<void(const std::string&)>& check) {
  const std::filesystem::path dir = std::filesystem::path(PLANTORA_TEST_DIR "/corpus") / corpus;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    const Deadline deadline(entry.path().string(), std::chrono::seconds(10));
    check(read_binary_file(entry.path()));
  }
  EXPECT_GT(files, 0);
}

} // namespace plantora::testing
