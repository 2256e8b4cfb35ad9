#pragma once
// What a file made by hand or by an earlier version may hold that the program never leaves in a
// project, mended when it is opened so that nothing the user entered is lost or misplaced.

#include "document/project.hpp"

#include <string>
#include <vector>

namespace plantora::document {

// Gives floors that repeat an id ids of their own, then draws the rooms that no element stands
// for. Returns a note for the user on each kind of change made, none when nothing changed.
std::vector<std::string> mend_opened_project(Project& project);

} // namespace plantora::document
