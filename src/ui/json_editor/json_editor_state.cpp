/*
 * Keeps the configuration panel's JSON text and the project's configuration in step.
 * `run_auto_sync` runs each frame: it refills the text when the canvas fingerprint moved and no
 * edit is waiting, and it applies a valid edit once the debounce has passed. The buttons' methods
 * push the text one way or the other outright and drop any waiting edit. `validation`,
 * `apply_error`, `last_edit`, `pending_apply` and `last_canvas_hash` are shared by all of these
 * methods. `text_edited` must follow every edit so that validation and the debounce start.
 */
#include "ui/json_editor/json_editor_state.hpp"

#include "ui/json_editor/apply_log.hpp"
#include "ui/json_editor/panel_text.hpp"

#include "document/change_detector.hpp"
#include "document/config_alignment.hpp"
#include "util/within_memory.hpp"

#include <new>
#include <string>
#include <string_view>

namespace plantora::ui::json_editor {

namespace {

std::string parse_failure(std::string_view cause) {
  return "Failed to parse JSON: " + std::string(cause);
}

// Applied floors are matched by id, so two of one id would merge onto one floor.
auto read_panel_config(std::string_view text) {
  return document::FloorPlanConfig::from_json(text, document::RepeatedFloorIds::Refused);
}

// The text may list the floors in any order, or leave some out; the rooms' sync pairs them by
// position.
void align_with_floors(document::Project& project) {
  document::align_config_with_floors(project, document::LeftOverConfigs::AppendFloors);
}

// Example: since = 10.0 s, now = 11.6 s, wait = 1.5 s gives 1.6 s passed, so this returns true.
bool at_least_passed(util::Instant since, util::Instant now, util::Duration wait) {
  // A clock that went backwards counts as no time passed.
  const util::Duration passed = now > since ? now - since : util::Duration::zero();
  return passed >= wait;
}

} // namespace

// `fingerprint_revision_` starts as none, so the first call always computes the fingerprint; after
// that, only a change in `floors_revision` recomputes it.
std::uint64_t JsonEditorState::canvas_fingerprint(const document::Project& project) {
  if (fingerprint_revision_ != project.floors_revision()) {
    fingerprint_ = document::canvas_fingerprint(project.floors());
    fingerprint_revision_ = project.floors_revision();
  }
  return fingerprint_;
}

// `panel_config_patch` syncs the rooms before building the patch. There are three cases. If the
// text still holds the patch's starting revision and length, the edits are applied in place. If
// patching is not allowed, or the text is not already at the target revision and length, the whole
// text is written. Otherwise the text is already current and is left alone. In every case the text
// is then marked as holding `patch.to`.
void JsonEditorState::refill_text(document::Project& project, bool patch_ok) {
  const document::TextPatch& patch = panel_config_patch(project, room_sync, text_cache);
  const auto holds = [&](std::uint64_t revision, std::size_t size) {
    return text_revision == revision && json_text.size() == size;
  };
  if (patch_ok && !patch.whole && holds(patch.from, patch.from_size))
    document::apply_text_edits(json_text, patch.edits);
  else if (!patch_ok || !holds(patch.to, patch.to_size))
    text_cache.write(json_text);
  text_revision = patch.to;
}

// Text written from the project counts as valid without being read. Unlike `sync_from_canvas`,
// this leaves a waiting edit and its debounce untouched.
void JsonEditorState::sync_from_project(document::Project& project) {
  refill_text(project, false);
  apply_error.reset();
  validation = Valid{};
}

// A stale apply error is cleared first, so only the fresh result is shown. `Invalid` keeps the
// line and column for the status row.
void JsonEditorState::validate_json() {
  apply_error.reset();
  try {
    auto read = read_panel_config(json_text);
    if (read)
      validation = Valid{};
    else
      validation = Invalid{read.error().to_string(), read.error().line, read.error().column};
  } catch (const std::bad_alloc&) {
    // Neither valid nor invalid: the text could not be read through.
    validation = NotValidated{};
    apply_error = parse_failure(util::out_of_memory);
  }
}

// If reading fails, only `apply_error` is set; `validation` and the project keep their state. The
// masked token is put back before the config is replaced, so the mask string never overwrites the
// stored token.
bool JsonEditorState::apply_json_to_project(document::Project& project) {
  try {
    auto read = read_panel_config(json_text);
    if (!read) {
      apply_error = parse_failure(read.error().to_string());
      return false;
    }
    keep_masked_token(*read, project.config());
    project.config_mut() = std::move(*read);
    // Memory running out from here on leaves the configuration read and the floors given the
    // rooms they got so far, each whole.
    const std::size_t rooms = project.sync_floors_from_config();
    align_with_floors(project);
    apply_error.reset();
    validation = Valid{};
    // Nothing is logged for an apply that gave no rooms.
    if (rooms > 0)
      log_rooms_applied(rooms);
    return true;
  } catch (const std::bad_alloc&) {
    apply_error = parse_failure(util::out_of_memory);
    // What was read may have replaced the configuration already.
    try {
      align_with_floors(project);
    } catch (const std::bad_alloc&) {
      // Left as the apply left it; the error is shown already.
    }
    return false;
  }
}

// An empty text is filled from the project even when auto-sync is off. Canvas changes refill the
// text only while no edit is waiting, so typing is not overwritten.
void JsonEditorState::run_auto_sync(document::Project& project, util::Instant now) {
  if (json_text.empty())
    sync_from_project(project);
  if (!auto_sync)
    return;
  const std::uint64_t hash = canvas_fingerprint(project);
  if (hash != last_canvas_hash && !last_edit) {
    refill_text(project, true);
    validation = Valid{};
    last_canvas_hash = hash;
  }
  // The flags are cleared even when the text is invalid, so invalid text waits for the next edit
  // instead of being retried.
  if (pending_apply && last_edit && at_least_passed(*last_edit, now, debounce)) {
    if (std::holds_alternative<Valid>(validation)) {
      apply_json_to_project(project);
      // Taking the hash after the apply means the next frame does not mistake this apply for a
      // canvas change and refill the text.
      last_canvas_hash = canvas_fingerprint(project);
    }
    pending_apply = false;
    last_edit.reset();
  }
}

// Drops any waiting edit; the text becomes exactly the canvas's configuration.
void JsonEditorState::sync_from_canvas(document::Project& project) {
  refill_text(project, false);
  apply_error.reset();
  validation = Valid{};
  pending_apply = false;
  last_edit.reset();
  last_canvas_hash = canvas_fingerprint(project);
}

// Applies whether or not the text validated; a failed read leaves its message in `apply_error`.
void JsonEditorState::apply_to_canvas(document::Project& project) {
  apply_json_to_project(project);
  pending_apply = false;
  last_edit.reset();
  last_canvas_hash = canvas_fingerprint(project);
}

void JsonEditorState::text_edited(util::Instant now) {
  // With no revision, the next `refill_text` cannot patch this text and writes it whole.
  text_revision.reset();
  validate_json();
  if (auto_sync) {
    last_edit = now;
    // Only a valid edit is queued; an invalid one shows its error and waits.
    pending_apply = std::holds_alternative<Valid>(validation);
  }
}

std::optional<double> JsonEditorState::repaint_after() const {
  // While an apply waits, frames are asked for every 0.1 s so the debounce deadline is noticed
  // without input.
  return pending_apply ? std::optional<double>(0.1) : std::nullopt;
}

std::vector<StatusPiece> JsonEditorState::status_row() const {
  std::vector<StatusPiece> row{{"Status: ", std::nullopt}};
  if (std::holds_alternative<NotValidated>(validation)) {
    row.push_back({"Not validated", drawing::Color{160, 160, 160, 255}});
  } else if (std::holds_alternative<Valid>(validation)) {
    row.push_back({"Valid JSON", drawing::Color{0, 255, 0, 255}});
  } else {
    const auto& bad = std::get<Invalid>(validation);
    row.push_back(
        {"Error at line " + std::to_string(bad.line) + ", col " + std::to_string(bad.column),
         drawing::Color{255, 100, 100, 255}});
  }
  if (auto_sync) {
    if (pending_apply)
      row.push_back({" (syncing...)", drawing::Color{255, 255, 0, 255}});
    else
      row.push_back({" [synced]", drawing::Color{100, 150, 100, 255}});
  }
  return row;
}

} // namespace plantora::ui::json_editor
