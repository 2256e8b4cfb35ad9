#pragma once
// "Save changes to …?": asked before New Project, Open, a recent file or Exit throws away
// changes that the project's file does not hold.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace plantora::ui {
class Shell;
}

namespace plantora::app {

// A command that replaces or ends the open project, waiting for the answer.
struct DiscardingCommand {
  enum class Kind { NewProject, Open, OpenRecent, Exit };
  DiscardingCommand(Kind k, std::filesystem::path recent = {}) : kind(k), path(std::move(recent)) {}
  Kind kind;
  std::filesystem::path path; // the recent file
};

// "Save changes to house.svj?" for the current file's name, "Save changes to Untitled?"
// without one.
std::string unsaved_question_text(const std::optional<std::filesystem::path>& current_file);

enum class UnsavedAnswer { None, Save, DontSave, Cancel };

// The question as a modal window at the centre of the program's window; Escape is Cancel.
// Returns this frame's answer, and closes the window on one. While the program's window shades
// over behind it, it asks the shell for frames.
UnsavedAnswer show_unsaved_question(const std::string& question, ui::Shell& shell);

} // namespace plantora::app
