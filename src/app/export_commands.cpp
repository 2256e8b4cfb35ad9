// Export SVG, PNG, PDF and JSON Config: content first, then the save dialog, then one write.

#include "app/plantora_app.hpp"
#include "exporting/floor_svg.hpp"
#include "exporting/image_export.hpp"
#include "util/log.hpp"
#include "util/within_memory.hpp"

#include <cerrno>
#include <cstdio>
#include <expected>
#include <new>
#include <string_view>
#include <system_error>

namespace plantora::app {

namespace {

constexpr std::string_view LOG_TARGET = "plantora::app";

// Created or truncated and filled in one go: an export is a copy, so no temporary file.
std::expected<void, std::string> write_whole_file(const std::filesystem::path& path,
                                                  std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return std::unexpected(std::generic_category().message(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int write_errno = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed)
    return std::unexpected(std::generic_category().message(written ? errno : write_errno));
  return {};
}

// A content that could not be made in memory: reported, and no dialog opens.
std::string generate_failure(std::string_view kind, std::string_view message) {
  return "Failed to generate " + std::string(kind) + ": " + std::string(message);
}

// What every export does with its bytes: asks for the path in the save dialog (a cancel ends
// it), writes the file and reports success or failure. `kind` is "SVG", "PNG" or "PDF".
void save_export(PlantoraApp& app, ui::FileDialogs* dialogs, std::string_view kind,
                 std::string_view extension, std::string_view bytes) {
  if (!dialogs)
    return;
  const std::string floor_id = app.project.current_floor().id;
  const auto path =
      dialogs->save_file({ui::FileFilter{std::string(kind), {std::string(extension)}}},
                         floor_id + "." + std::string(extension));
  if (!path)
    return;
  if (auto written = write_whole_file(*path, bytes); !written) {
    app.report_error("Failed to save " + std::string(kind) + ": " + written.error());
    return;
  }
  app.set_status(std::string(kind) + " exported successfully");
}

// PNG and PDF: the floor rendered through the SVG renderer and the codec, then saved.
using ImageExporter = std::expected<std::string, std::string> (*)(const document::Floor&,
                                                                  const exporting::ImagePorts&);
void export_image(PlantoraApp& app, const AppEnvironment& env, std::string_view kind,
                  std::string_view extension, ImageExporter render) {
  std::expected<std::string, std::string> bytes = std::unexpected(std::string("no SVG renderer"));
  if (env.svg_renderer && env.raster_codec)
    bytes = render(app.project.current_floor(), {*env.svg_renderer, *env.raster_codec});
  if (!bytes) {
    app.report_error(generate_failure(kind, bytes.error()));
    return;
  }
  save_export(app, env.file_dialogs, kind, extension, *bytes);
}

} // namespace

void PlantoraApp::export_svg() {
  std::string svg;
  try {
    svg = exporting::floor_to_svg(project.current_floor());
  } catch (const std::bad_alloc&) {
    report_error(generate_failure("SVG", util::out_of_memory));
    return;
  }
  save_export(*this, env_.file_dialogs, "SVG", "svg", svg);
}

void PlantoraApp::export_png() {
  export_image(*this, env_, "PNG", "png", &exporting::floor_to_png);
}

void PlantoraApp::export_pdf() {
  export_image(*this, env_, "PDF", "pdf", &exporting::floor_to_pdf);
}

void PlantoraApp::export_json() {
  // The synchronisation with the floors stands even when the dialog is cancelled.
  std::string json;
  try {
    json = project.get_config_json();
  } catch (const std::bad_alloc&) {
    // Like every failure of this command, only logged.
    util::log_error(LOG_TARGET, generate_failure("JSON", util::out_of_memory));
    return;
  }
  if (!env_.file_dialogs)
    return;
  const auto path = env_.file_dialogs->save_file({ui::FileFilter{"JSON", {"json"}}}, "config.json");
  if (!path)
    return;
  // A failed write is only logged; a successful one shows nothing.
  if (auto written = write_whole_file(*path, json); !written)
    util::log_error(LOG_TARGET, "Failed to save JSON: " + written.error());
}

} // namespace plantora::app
