#pragma once
// The per-user roaming application-data folder and the files Plantora keeps in it.

#include <filesystem>
#include <functional>
#include <optional>

namespace plantora::platform {

// Reads one environment variable; nullptr when unset.
using GetEnv = std::function<const char*(const char*)>;

// %APPDATA%.
std::optional<std::filesystem::path> windows_roaming_dir(const GetEnv& getenv);
// $XDG_CONFIG_HOME when absolute, else $HOME/.config.
std::optional<std::filesystem::path> xdg_config_dir(const GetEnv& getenv);

// The folder of this platform; none when it cannot be found.
std::optional<std::filesystem::path> roaming_app_data_dir(const GetEnv& getenv);
std::optional<std::filesystem::path> roaming_app_data_dir();

// "plantora/recent_files.json" under the roaming folder.
std::optional<std::filesystem::path> recent_files_path(const GetEnv& getenv);
std::optional<std::filesystem::path> recent_files_path();

} // namespace plantora::platform
