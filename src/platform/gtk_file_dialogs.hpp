#pragma once
// The native open and save dialogs through GTK 3 (`GtkFileChooserNative`). GTK is started on the
// first dialog, on the calling (UI) thread, and kept for the rest of the run.

#include "ui/ports/file_dialogs.hpp"

namespace plantora::platform {

class GtkFileDialogs final : public ui::FileDialogs {
public:
  std::optional<std::filesystem::path>
  pick_file(const std::vector<ui::FileFilter>& filters) override;
  std::optional<std::filesystem::path> save_file(const std::vector<ui::FileFilter>& filters,
                                                 const std::string& proposed_name) override;
};

// "*.svj" for the extension "svj"; "*" stays as it is.
std::string gtk_filter_pattern(const std::string& extension);

} // namespace plantora::platform
