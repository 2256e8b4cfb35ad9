/*
 * Finds the per-user roaming folder from environment variables read through a GetEnv, so tests can
 * pass their own reader, while the overloads without one use std::getenv. Windows builds take
 * APPDATA; other builds take an absolute XDG_CONFIG_HOME, or else HOME/.config. recent_files_path
 * places the recent-files list under that folder.
 */
#include "platform/app_data.hpp"

#include <cstdlib>
#include <string_view>

namespace plantora::platform {

namespace {

std::optional<std::filesystem::path> non_empty(const GetEnv& getenv, const char* name) {
  const char* value = getenv(name);
  // An empty value counts as unset, so an empty HOME gives no folder rather than a relative
  // ".config".
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  return std::filesystem::path(value);
}

} // namespace

std::optional<std::filesystem::path> windows_roaming_dir(const GetEnv& getenv) {
  return non_empty(getenv, "APPDATA");
}

std::optional<std::filesystem::path> xdg_config_dir(const GetEnv& getenv) {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
  if (auto xdg = non_empty(getenv, "XDG_CONFIG_HOME"); xdg && xdg->is_absolute()) {
    return xdg;
  }
  if (auto home = non_empty(getenv, "HOME")) {
    return *home / ".config";
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> roaming_app_data_dir(const GetEnv& getenv) {
#ifdef _WIN32
  return windows_roaming_dir(getenv);
#else
  return xdg_config_dir(getenv);
#endif
}

std::optional<std::filesystem::path> roaming_app_data_dir() {
  return roaming_app_data_dir([](const char* name) { return std::getenv(name); });
}

std::optional<std::filesystem::path> recent_files_path(const GetEnv& getenv) {
  if (auto dir = roaming_app_data_dir(getenv)) {
    return *dir / "plantora" / "recent_files.json";
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> recent_files_path() {
  return recent_files_path([](const char* name) { return std::getenv(name); });
}

} // namespace plantora::platform
