#pragma once
// The app with a temporary folder for project files and the recent-files list, and the log
// captured as "LEVEL target] message" lines.

#include "app_fixture.hpp"
#include "document/floors_json.hpp"
#include "document/svj.hpp"
#include "document/tar_writer.hpp"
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

// A project file as made by hand or by another version: the floors and the configuration exactly
// as given, where a save would first bring the rooms in line with the floors.
inline void write_unsynced_project(const std::filesystem::path& file, const document::Project& p,
                                   const util::WallClock& clock) {
  document::tar::StringSink out;
  document::tar::TarWriter w(clock, out);
  ASSERT_TRUE(w.add("config.json", p.config().to_json_pretty().value()));
  ASSERT_TRUE(w.add("floors.json", document::floors_to_json(p.floors())));
  ASSERT_TRUE(
      w.add("project.json", document::svj::ProjectInfo{p.name, p.selected_floor_index}.to_json()));
  ASSERT_TRUE(w.finish());
  std::ofstream(file, std::ios::binary) << out.bytes;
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
