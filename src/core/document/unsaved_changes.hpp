#pragma once
// Whether the open project holds changes that its file does not: a difference the file would
// show, not every write. A change found counts until the next save or open, also once undone,
// so the project is walked only while it still matches its file, and only after a write.

#include "document/project.hpp"

#include <cstdint>
#include <string>

namespace plantora::document {

class UnsavedChanges {
public:
  // The project as it stands is what its file holds: just saved or opened, or a new one.
  void mark_saved(const Project& project);
  // The project holds a change its file lacks, whatever a look would find: a file mended as it
  // was opened.
  void mark_changed() { changed_ = true; }
  // Looks for a change since `mark_saved`; true when there is one. Costs nothing while no
  // floor or configuration was taken for writing since the last look.
  bool refresh(const Project& project);
  // What the last `refresh` or `mark_saved` found.
  bool any() const { return changed_; }

private:
  bool changed_ = false;
  std::uint64_t floors_revision_ = 0;
  std::uint64_t config_revision_ = 0;
  std::uint64_t floors_ = 0;
  std::uint64_t config_ = 0;
  std::string name_;
};

} // namespace plantora::document
