/*
 * Checks how the per-user settings folders are picked from environment variables, read through a
 * lookup over a map rather than the real environment. XDG_CONFIG_HOME counts only when it is an
 * absolute path, else HOME plus .config; an empty HOME or APPDATA gives nothing. The recent-files
 * path appends plantora/recent_files.json to the platform's folder.
 */
#include "platform/app_data.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace plantora::platform {
namespace {

using Env = std::map<std::string, std::string>;

// The lookup holds a reference to env, so the map must outlive each call; a temporary passed in
// lives only to the end of that full expression. An unknown name gives nullptr, as getenv does.
GetEnv from(const Env& env) {
  return [&env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
}

struct Case {
  Env env;
  std::optional<std::string> expected;
};

TEST(AppData, XdgConfigFolder) {
  const Case cases[] = {
      {{{"XDG_CONFIG_HOME", "/x/cfg"}, {"HOME", "/home/u"}}, "/x/cfg"},
      {{{"HOME", "/home/u"}}, "/home/u/.config"},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config"},
      {{{"XDG_CONFIG_HOME", "relative/cfg"}, {"HOME", "/home/u"}}, "/home/u/.config"},
      {{{"XDG_CONFIG_HOME", "/x/cfg"}}, "/x/cfg"},
      {{{"HOME", ""}}, std::nullopt},
      {{{"APPDATA", "/roaming"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto dir = xdg_config_dir(from(c.env));
    EXPECT_EQ(dir.has_value(), c.expected.has_value());
    if (dir && c.expected) {
      EXPECT_EQ(*dir, std::filesystem::path(*c.expected));
    }
  }
}

TEST(AppData, WindowsRoamingFolder) {
  EXPECT_EQ(windows_roaming_dir(from({{"APPDATA", "C:/Users/u/AppData/Roaming"}})),
            std::filesystem::path("C:/Users/u/AppData/Roaming"));
  EXPECT_EQ(windows_roaming_dir(from({{"APPDATA", ""}})), std::nullopt);
  EXPECT_EQ(windows_roaming_dir(from({{"HOME", "/home/u"}})), std::nullopt);
}

TEST(AppData, RecentFilesLiveInThePlantoraFolder) {
#ifdef _WIN32
  const Env env{{"APPDATA", "/r"}};
#else
  const Env env{{"XDG_CONFIG_HOME", "/r"}};
#endif
  EXPECT_EQ(recent_files_path(from(env)), std::filesystem::path("/r/plantora/recent_files.json"));
  EXPECT_EQ(recent_files_path(from({})), std::nullopt);
}

} // namespace
} // namespace plantora::platform
