#pragma once
// Native open and save dialogs as a port; modal: the frame waits for the answer.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plantora::ui {

struct FileFilter {
  std::string name;                    // "Plantora Project"
  std::vector<std::string> extensions; // "svj"; "*" matches every file
  bool operator==(const FileFilter&) const = default;
};

class FileDialogs {
public:
  virtual ~FileDialogs() = default;
  // None when cancelled.
  virtual std::optional<std::filesystem::path>
  pick_file(const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::filesystem::path> save_file(const std::vector<FileFilter>& filters,
                                                         const std::string& proposed_name) = 0;
};

} // namespace plantora::ui
