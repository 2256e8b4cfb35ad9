/*
 * Draws the Live Preview window and drives its fetches. PlantoraApp::show_live_preview copies the
 * shared preview state into locals: the fetch flag, the error lines taken under their mutex, the
 * settings and the readings. show_preview_window draws the tool row, the error lines and the floor
 * area from those locals. Afterwards the settings are written back, and a fetch starts when one
 * was clicked or auto-refresh is due. On probed frames the area is painted through ProbingPainter
 * so that the box texts are recorded.
 */
#include "app/live_preview_window.hpp"

#include "app/plantora_app.hpp"
#include "app/ui_probe.hpp"
#include "app/widgets.hpp"
#include "ui/paint/imdrawlist_painter.hpp"
#include "ui/preview/retained_preview_area.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace plantora::app {

namespace {

// Colour of the "Fetching..." status text.
constexpr ui::Rgba FETCHING{255, 255, 0, 255};
// Colour of each fetch error line.
constexpr ui::Rgba ERROR_LINE{255, 150, 150, 255};
// Bounds in seconds for the refresh interval; the stored value is clamped to them on the way in
// and on the way out.
constexpr std::uint64_t MIN_POLL = 5;
constexpr std::uint64_t MAX_POLL = 300;

// What the tool row reported in this frame; the caller acts on it after ImGui::End.
struct WindowClicks {
  bool fetch = false;
  bool refresh_svg = false;
  bool close = false;
};

// Forwards to the real painter and, for headless tests, records the box texts.
class ProbingPainter final : public ui::Painter {
public:
  // Holds the inner painter by reference, so it lives only for the one paint call it wraps.
  explicit ProbingPainter(ui::Painter& inner) : inner_(inner) {}
  void rect_filled(const ui::ScreenRect& r, float rounding, ui::Rgba fill) override {
    inner_.rect_filled(r, rounding, fill);
  }
  void rect_stroke(const ui::ScreenRect& r, float rounding, float width, ui::Rgba stroke) override {
    inner_.rect_stroke(r, rounding, width, stroke);
  }
  void line(ui::Vec2 a, ui::Vec2 b, float width, ui::Rgba stroke) override {
    inner_.line(a, b, width, stroke);
  }
  void polyline(std::span<const ui::Vec2> points, bool closed, float width,
                ui::Rgba stroke) override {
    inner_.polyline(points, closed, width, stroke);
  }
  void convex_filled(std::span<const ui::Vec2> points, ui::Rgba fill) override {
    inner_.convex_filled(points, fill);
  }
  void triangles_filled(std::span<const ui::Vec2> points, std::span<const std::uint32_t> indices,
                        ui::Rgba fill) override {
    inner_.triangles_filled(points, indices, fill);
  }
  void circle_filled(ui::Vec2 center, float radius, ui::Rgba fill) override {
    inner_.circle_filled(center, radius, fill);
  }
  void ring(ui::Vec2 center, float radius, float width, ui::Rgba stroke) override {
    inner_.ring(center, radius, width, stroke);
  }
  void text_centered(ui::Vec2 center, float size, ui::Rgba color, std::string_view text) override {
    inner_.text_centered(center, size, color, text);
    // The probe gets a zero-size rect at the centre: the box text and where it sits, not its
    // extent.
    probe_rect("preview/box_line", text, center.x, center.y, center.x, center.y);
  }
  void text(ui::Vec2 top_left, float size, ui::Rgba color, std::string_view text) override {
    inner_.text(top_left, size, color, text);
  }
  void image(ui::TextureId texture, const ui::ScreenRect& r, ui::Vec2 uv_min, ui::Vec2 uv_max,
             ui::Rgba tint) override {
    inner_.image(texture, r, uv_min, uv_max, tint);
  }

private:
  ui::Painter& inner_;
};

// A disabled button is still drawn and probed, but it never reports a click.
bool tool_button(const char* id, const char* label, bool enabled) {
  if (!enabled)
    ImGui::BeginDisabled();
  const bool clicked = ImGui::Button(label);
  if (!enabled)
    ImGui::EndDisabled();
  probe_item(id, label, enabled);
  return clicked && enabled;
}

// An arc of 4.5 radians whose start turns at 6 radians per second of ImGui time, then a Dummy of
// its size so that the next item on the line is placed after it.
void spinner() {
  const float r = ImGui::GetTextLineHeight() * 0.4f;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 c(at.x + r + 1.0f, at.y + ImGui::GetFrameHeight() * 0.5f);
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PathArcTo(c, r, start, start + 4.5f, 16);
  list->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, 2.0f);
  ImGui::Dummy(ImVec2(2.0f * r + 2.0f, ImGui::GetFrameHeight()));
}

// Labels side by side, wrapping onto new rows at the window's width.
void wrapped_error_lines(const std::vector<std::string>& lines) {
  // The right edge of the content region in screen coordinates, which each following label must
  // fit within to join the current line.
  const float right = ImGui::GetWindowContentRegionMax().x + ImGui::GetWindowPos().x;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(ERROR_LINE));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float width = ImGui::CalcTextSize(lines[i].c_str()).x;
    // Each label after the first joins the previous one's line only if it ends at or before
    // `right`. With right at 500, a previous label ending at 420 and spacing 8, a width of 60 ends
    // at 488 and fits; a width of 90 starts a new row.
    if (i > 0) {
      const float x = ImGui::GetItemRectMax().x + spacing;
      if (x + width <= right)
        ImGui::SameLine();
    }
    ImGui::TextUnformatted(lines[i].c_str());
    probe_item("preview/error", lines[i]);
  }
  ImGui::PopStyleColor();
}

// Linear search of the configured floors by id; null when the floor has no entry.
const document::FloorConfig* config_of(const document::Project& project,
                                       const document::Floor& floor) {
  for (const document::FloorConfig& f : project.config().floors)
    if (f.id == floor.id)
      return &f;
  return nullptr;
}

// `errors` is a reference, so a view is valid only while the vector it was built from lives.
struct WindowView {
  bool fetching = false;
  std::uint64_t elapsed = 0;
  const std::vector<std::string>& errors;
};

// Where the drawing area goes: retained between frames in `layers` when there are any.
struct AreaPainting {
  ui::RetainedPreviewArea& area;
  ui::LayerCache* layers = nullptr;
};

// Draws one frame of the window. It only records clicks and writes back the auto-refresh toggle
// and the interval; fetching and closing are left to the caller.
void show_preview_window(bool& auto_refresh, std::uint64_t& poll_secs, WindowClicks& clicks,
                         const WindowView& view, const document::Project& project,
                         preview::SensorValues& values, const AreaPainting& painting) {
  clicks.refresh_svg = tool_button("preview/refresh_svg", "Refresh SVG", true);
  ImGui::SameLine();
  clicks.fetch =
      tool_button("preview/fetch", view.fetching ? "Fetching..." : "Fetch Sensors", !view.fetching);
  if (view.fetching) {
    ImGui::SameLine();
    spinner();
  }
  ImGui::SameLine();
  vertical_separator();
  ImGui::SameLine();
  ImGui::Checkbox("Auto-refresh", &auto_refresh);
  probe_item("preview/auto_refresh", "Auto-refresh", true, auto_refresh);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Interval:");
  ImGui::SameLine();
  // The stored value is clamped before the cast to int, so an out-of-range value shows as 5 or 300
  // instead of overflowing.
  int interval = static_cast<int>(std::clamp(poll_secs, MIN_POLL, MAX_POLL));
  ImGui::SetNextItemWidth(60.0f);
  ImGui::DragInt("##interval", &interval, 1.0f, static_cast<int>(MIN_POLL),
                 static_cast<int>(MAX_POLL), "%ds", ImGuiSliderFlags_AlwaysClamp);
  // Clamped again on the way back, so poll_secs stays within 5 to 300 whatever the field returns.
  poll_secs = static_cast<std::uint64_t>(
      std::clamp(interval, static_cast<int>(MIN_POLL), static_cast<int>(MAX_POLL)));
  probe_item("preview/interval", std::to_string(poll_secs));
  ImGui::SameLine();
  vertical_separator();
  std::string status;
  if (view.fetching) {
    ImGui::SameLine();
    status = "Fetching...";
    ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(FETCHING));
    ImGui::TextUnformatted(status.c_str());
    ImGui::PopStyleColor();
  } else if (view.elapsed < 1000) {
    ImGui::SameLine();
    status = "Updated " + std::to_string(view.elapsed) + "s ago";
    ImGui::TextUnformatted(status.c_str());
  }
  if (!status.empty())
    probe_item("preview/status", status);
  // "Close" at the right end of the row.
  const float close_width =
      ImGui::CalcTextSize("Close").x + 2.0f * ImGui::GetStyle().FramePadding.x;
  // Right-aligned when there is room; otherwise std::max places Close after the current item
  // rather than over it.
  ImGui::SameLine(
      std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - close_width));
  clicks.close = tool_button("preview/close", "Close", true);
  ImGui::Separator();
  if (!view.errors.empty()) {
    wrapped_error_lines(view.errors);
    ImGui::Separator();
  }

  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // A collapsed or zero-size region draws no area and records no probe for it.
  if (avail.x <= 0.0f || avail.y <= 0.0f)
    return;
  ImGui::Dummy(avail); // hover only: no click or drag
  probe_item("preview/area");
  // An out-of-range floor index leaves the area blank instead of painting.
  if (project.selected_floor_index >= project.floors().size())
    return;
  const document::Floor& floor = project.current_floor();
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Clipping keeps the floor's painting inside the area rectangle.
  list->PushClipRect(pos, ImVec2(pos.x + avail.x, pos.y + avail.y), true);
  ui::ImDrawListPainter painter(list);
  const ui::ScreenRect area{{pos.x, pos.y}, {pos.x + avail.x, pos.y + avail.y}};
  if (ui_probe_active()) {
    // Probed frames paint every text, as a frame without retained layers does.
    ProbingPainter probing(painter);
    painting.area.paint(probing, nullptr, area, floor, config_of(project, floor), values);
  } else {
    painting.area.paint(painter, painting.layers, area, floor, config_of(project, floor), values);
  }
  list->PopClipRect();
}

} // namespace

// Truncates to whole seconds, so 2.9 s gives 2; a clock at or before `last` gives 0 instead of
// wrapping the unsigned result.
std::uint64_t whole_seconds_since(util::Instant last, util::Instant now) {
  if (now <= last)
    return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(now - last).count());
}

void PlantoraApp::open_preview_window() {
  preview.open_window(project.config());
}

bool PlantoraApp::stop_fetch_worker(std::chrono::milliseconds limit) {
  return preview.workers->stop_and_wait(limit);
}

void PlantoraApp::show_live_preview(ui::Shell& shell) {
  if (!preview.window_open)
    return;
  // The waker is taken from the shell on the first open frame that lacks one and is kept after
  // that.
  if (!preview.wake)
    preview.wake = shell.frame_waker();
  WindowClicks clicks;
  // Read once, so the button label, the spinner and the due check agree within the frame.
  const bool fetching = preview.is_fetching->load();
  // Copied into the buffer of the frame before: its strings keep their storage.
  std::vector<std::string>& errors = preview_errors_;
  {
    std::lock_guard lock(preview.fetch_errors->mutex);
    // The lock covers only this copy, not the drawing that later reads the lines.
    errors = preview.fetch_errors->lines;
  }
  const util::Instant now = clock().now();
  const std::uint64_t elapsed = whole_seconds_since(preview.last_fetch, now);
  // Due when auto-refresh is on, nothing is fetching and the interval has passed: with poll_secs
  // at 30, an elapsed time of 30 is due and 29 is not.
  const bool due = preview.auto_refresh && !fetching && elapsed >= preview.poll_secs;

  // Locals for the window to edit; they are written back to the preview state after ImGui::End.
  bool open = preview.window_open;
  bool auto_refresh = preview.auto_refresh;
  std::uint64_t poll_secs = preview.poll_secs;
  // The window takes its own reference to the readings for the frame.
  const std::shared_ptr<preview::SensorValues> values = preview.sensor_values;
  ImGui::SetNextWindowSize(ImVec2(900.0f, 650.0f), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Live Preview", &open)) {
    probe_item("preview/window");
    show_preview_window(auto_refresh, poll_secs, clicks, {fetching, elapsed, errors}, project,
                        *values, {preview_area_, env_.canvas_layers});
  }
  ImGui::End();
  preview.window_open = open;
  preview.auto_refresh = auto_refresh;
  preview.poll_secs = poll_secs;
  // is_fetching is read again instead of reusing `fetching`, so a fetch that began during the
  // frame is not started a second time.
  if ((due || clicks.fetch) && !preview.is_fetching->load())
    preview.trigger_fetch(project.config(), http_clients_, now);
  // Close is applied after the fetch check, so a fetch that is due in the closing frame still
  // starts.
  if (clicks.close)
    preview.window_open = false;
  // A repaint within a second keeps the "Updated ...s ago" count and the due check moving without
  // any input.
  if (preview.auto_refresh && preview.window_open)
    shell.request_repaint_after(1.0);
}

} // namespace plantora::app
