#pragma once
// The configuration panel: the configuration's JSON text beside the canvas, kept in step with
// the floors while auto-sync is on. The frame logic here takes values and a time, so it runs
// without a window; `show` adds the widgets on top.

#include "document/config_text.hpp"
#include "document/project.hpp"
#include "document/room_sync.hpp"
#include "drawing/shape.hpp"
#include "ui/json_editor/highlight_cache.hpp"
#include "ui/json_editor/panel_text.hpp"
#include "util/clock.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plantora::ui::json_editor {

struct NotValidated {
  bool operator==(const NotValidated&) const = default;
};
struct Valid {
  bool operator==(const Valid&) const = default;
};
struct Invalid {
  std::string message; // the reading error's full text
  std::size_t line = 0;
  std::size_t column = 0;
  bool operator==(const Invalid&) const = default;
};
using ValidationStatus = std::variant<NotValidated, Valid, Invalid>;

// One coloured piece of the status row.
struct StatusPiece {
  std::string text;
  std::optional<drawing::Color> color; // none: the theme's text colour
  bool operator==(const StatusPiece&) const = default;
};

struct JsonEditorState {
  std::string json_text;
  std::optional<std::string> apply_error;
  ValidationStatus validation = NotValidated{};
  util::Duration debounce = std::chrono::milliseconds(1500);
  // An edit made with auto-sync on that has not been dealt with yet.
  std::optional<util::Instant> last_edit;
  // Held as `document::canvas_fingerprint`, which changes exactly when the canvas hash does and
  // costs a fraction of it; only equality with later values matters.
  std::uint64_t last_canvas_hash = 0;
  bool auto_sync = true;
  bool pending_apply = false;
  // Display only: lets the text box colour just the lines on screen.
  HighlightCache highlight_cache;
  // The panel's text in pieces, so a canvas change rewrites only the rooms it touched.
  document::ConfigTextCache text_cache{panel_text_form()};
  // The rooms following the floors, at the cost of what changed.
  document::RoomSync room_sync;
  // The revision of `text_cache` that `json_text` holds unchanged; none once edited.
  std::optional<std::uint64_t> text_revision;

  // Refreshes the text from the project (New Project, open, the dialogs, Edit menu).
  void sync_from_project(document::Project& project);
  void validate_json();
  // True when the text was read and applied onto the project.
  bool apply_json_to_project(document::Project& project);

  // Draws the panel's contents into the current window and runs its synchronisation. Returns
  // the delay in seconds after which the caller should draw another frame, if any.
  std::optional<double> show(document::Project& project, std::optional<std::string>& selected_id,
                             const util::Clock& clock);

  // The frame's logic without widgets, in the order `show` runs it.
  void run_auto_sync(document::Project& project, util::Instant now);
  void sync_from_canvas(document::Project& project);
  void apply_to_canvas(document::Project& project);
  void text_edited(util::Instant now);
  std::optional<double> repaint_after() const;
  std::vector<StatusPiece> status_row() const;

private:
  // The canvas fingerprint of the project's floors, worked out again only when the project's
  // floors' revision moved since the last time.
  std::uint64_t canvas_fingerprint(const document::Project& project);
  std::optional<std::uint64_t> fingerprint_revision_;
  std::uint64_t fingerprint_ = 0;

  // `json_text` := the panel's configuration text; `patch_ok`: patched when it still holds the
  // cache's text before, else written whole.
  void refill_text(document::Project& project, bool patch_ok);
};

} // namespace plantora::ui::json_editor
