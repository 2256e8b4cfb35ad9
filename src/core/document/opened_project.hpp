#pragma once
// What a file made by hand or by an earlier version may hold that the program never leaves in a
// project, mended when it is opened so that nothing the user entered is lost or misplaced.

#include "document/project.hpp"

#include <string>
#include <vector>

namespace plantora::document {

struct OpenedProjectMends {
  // A note for the user on each kind of change they are told of.
  std::vector<std::string> notes;
  // Whether anything changed, told or not: the project then no longer matches its file.
  bool changed = false;
};

// Gives floors that repeat an id ids of their own, pairs each floor with its configuration
// floor, then draws the rooms that no element stands for.
OpenedProjectMends mend_opened_project(Project& project);

} // namespace plantora::document
