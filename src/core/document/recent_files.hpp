#pragma once
// The per-user list of recently opened project files, newest first: a pretty-printed JSON array
// of path strings.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plantora::document {

// The list as start-up sees it: entries that name nothing existing are dropped, in order, with
// no limit. No file, an unreadable one, text that is not UTF-8, or anything but one JSON array
// of strings gives an empty list, silently.
std::vector<std::filesystem::path>
read_recent_files(const std::optional<std::filesystem::path>& file);

// The file's text: "[]", or one entry per line indented by two spaces. None when a path cannot
// be written as UTF-8.
std::optional<std::string> recent_files_json(const std::vector<std::filesystem::path>& list);

// Replaces the file atomically, creating its folder first. The caller ignores failures.
std::expected<void, std::string> write_recent_files(const std::filesystem::path& file,
                                                    const std::vector<std::filesystem::path>& list);

} // namespace plantora::document
