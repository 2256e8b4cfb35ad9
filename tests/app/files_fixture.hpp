#pragma once
// The app with a temporary folder for project files and the recent-files list, and the log
// captured as "LEVEL target] message" lines.

#include "app_fixture.hpp"
#include "support/temp_dir.hpp"
#include "util/log.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace plantora::testing {

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FilesAppTest : protected TempDir, public AppTest {
protected:
  FilesAppTest(const imaging::SvgRenderer* svg_renderer = nullptr,
               const imaging::RasterCodec* raster_codec = nullptr,
               ui::TexturePort* textures = nullptr,
               std::shared_ptr<const imaging::BackgroundMethod> background_method = nullptr)
      : AppTest(TempDir::path / "plantora" / "recent_files.json", svg_renderer, raster_codec,
                textures, std::move(background_method)) {
    util::install_logging_to(util::parse_log_filter("info"), log_out);
  }
  ~FilesAppTest() override {
    util::install_logging(util::parse_log_filter(std::nullopt), util::LogColour::Never);
  }

  std::filesystem::path dir() const { return TempDir::path; }
  std::filesystem::path recent_list() const { return dir() / "plantora" / "recent_files.json"; }

  // Records since the last call, without their time stamps.
  std::vector<std::string> take_log() {
    std::vector<std::string> lines;
    std::istringstream in(log_out.str());
    for (std::string line; std::getline(in, line);) {
      const auto space = line.find(' ');
      lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    log_out.str({});
    return lines;
  }

  // The error records among them.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (auto& line : take_log())
      if (line.starts_with("ERROR"))
        out.push_back(line);
    return out;
  }

  std::string status_text() const { return app.status ? app.status->first : std::string(); }

  // Ctrl+S or Ctrl+O as the keyboard gives them.
  void ctrl_key(char letter) { press(letter, true); }

  std::ostringstream log_out;
};

} // namespace plantora::testing
