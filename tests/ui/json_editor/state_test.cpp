// The panel's synchronisation, driven frame by frame with a test clock.
#include "support/canvas_hash.hpp"
#include "support/panel_config_text.hpp"
#include "ui/json_editor/json_editor_state.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>

namespace plantora::ui::json_editor {
namespace {

using namespace std::chrono_literals;

// Builds a 100 by 100 rectangle from x and y. An element at 0, 0 has its centre at 50, which the
// tests below rely on.
drawing::Element rect(std::string id, std::string name, float x, float y) {
  drawing::Element e;
  e.id = std::move(id);
  e.name = std::move(name);
  e.shape = drawing::Rect{x, y, 100.0f, 100.0f};
  return e;
}

// Centre of element i on the first floor; the tests compare it with the center_x value typed into
// the text.
drawing::Point2 centre(const document::Project& p, std::size_t i = 0) {
  return p.floors()[0].elements[i].shape.center();
}

// Replaces the first match only, and fails the test when there is no match, so an edit can never
// silently do nothing.
void replace_once(std::string& text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// Each test starts with one room named Kitchen at the origin and one frame already run, so the
// text is synced before the test begins.
class JsonEditorStateTest : public ::testing::Test {
protected:
  JsonEditorStateTest() {
    project.floors_mut()[0].add_element(rect("room_1", "Kitchen", 0.0f, 0.0f));
    frame();
  }
  // A frame is one run_auto_sync at the clock's current time; time moves only when a test advances
  // or sets the clock.
  void frame() { state.run_auto_sync(project, clock.now()); }
  void edit(std::string_view from, std::string_view to) {
    replace_once(state.json_text, from, to);
    // text_edited stamps the edit with the current time, which starts or restarts the apply delay.
    state.text_edited(clock.now());
  }
  void move_rect(float dx) { project.floors_mut()[0].elements[0].shape.translate(dx, 0.0f); }
  // Idle means no edit is waiting and no apply is pending; only then does a frame let the canvas
  // rewrite the text.
  bool idle() const { return !state.last_edit && !state.pending_apply; }

  document::Project project = document::Project::make_default();
  util::TestClock clock;
  JsonEditorState state;
};

// Without the fixture, the first run_auto_sync fills the empty text from the default project and
// shows it as valid and synced, with no repaint asked.
TEST(JsonEditorFirstFrame, ShowsTheDefaultConfigurationAsSynced) {
  document::Project project = document::Project::make_default();
  util::TestClock clock;
  JsonEditorState state;
  state.run_auto_sync(project, clock.now());
  EXPECT_EQ(state.json_text, R"({
  "poll_interval": 30,
  "floors": [
    {
      "id": "ground",
      "name": "Ground Floor",
      "svg_path": "./floors/ground.svg",
      "rooms": {}
    }
  ]
})");
  const std::vector<StatusPiece> row = {{"Status: ", std::nullopt},
                                        {"Valid JSON", drawing::Color{0, 255, 0, 255}},
                                        {" [synced]", drawing::Color{100, 150, 100, 255}}};
  EXPECT_EQ(state.status_row(), row);
  EXPECT_EQ(state.repaint_after(), std::nullopt);
}

// Centres reach the text in tenths. A move of 0.05 leaves the centre at 500 tenths and the text
// byte for byte the same, and a further 0.95 brings it to 51.0.
TEST_F(JsonEditorStateTest, CanvasMovesReachTheTextByWholeTenths) {
  EXPECT_NE(state.json_text.find("\"Kitchen\""), std::string::npos);
  const std::string before = state.json_text;
  move_rect(0.05f); // centre 50.0 -> 50.05: still 500 tenths
  frame();
  EXPECT_EQ(state.json_text, before);
  move_rect(0.95f);
  frame();
  EXPECT_NE(state.json_text.find("\"center_x\": 51.0"), std::string::npos) << state.json_text;
}

TEST_F(JsonEditorStateTest, ValidEditIsAppliedOncePausedForTheDelay) {
  edit("\"center_x\": 50.0", "\"center_x\": 70.0");
  EXPECT_TRUE(state.pending_apply);
  // While an apply waits, the state asks to be repainted after 0.1 s and the status row ends in
  // the syncing marker.
  EXPECT_EQ(state.repaint_after(), 0.1);
  EXPECT_EQ(state.status_row().back().text, " (syncing...)");
  clock.advance(1000ms);
  edit("\"center_x\": 70.0", "\"center_x\": 80.0"); // restarts the delay
  clock.advance(1400ms);
  // The second edit at 1000 ms restarted the delay. At 1400 ms after it nothing is applied yet,
  // and at 1500 ms the 80.0 lands, so the delay lies between those two.
  frame();
  EXPECT_EQ(centre(project).x, 50.0f);
  const std::string typed = state.json_text;
  clock.advance(100ms);
  frame();
  EXPECT_EQ(centre(project).x, 80.0f);
  EXPECT_TRUE(idle());
  EXPECT_EQ(state.status_row().back().text, " [synced]");
  frame();
  EXPECT_EQ(state.json_text, typed); // the user's layout stays
}

TEST_F(JsonEditorStateTest, InvalidEditHoldsTheTextAgainstTheCanvas) {
  // Dropping the comma after the name breaks the JSON. An invalid text is never scheduled and is
  // held against the canvas.
  edit("\"name\": \"Kitchen\",", "\"name\": \"Kitchen\"");
  ASSERT_TRUE(std::holds_alternative<Invalid>(state.validation));
  const auto& bad = std::get<Invalid>(state.validation);
  EXPECT_NE(bad.message.find("expected `,` or `}`"), std::string::npos) << bad.message;
  // The second status piece gives the parse error's line and column.
  EXPECT_EQ(state.status_row()[1].text,
            "Error at line " + std::to_string(bad.line) + ", col " + std::to_string(bad.column));
  EXPECT_FALSE(state.pending_apply);
  const std::string held = state.json_text;
  move_rect(10.0f);
  clock.advance(5s);
  frame();
  EXPECT_EQ(state.json_text, held);
  EXPECT_EQ(centre(project).x, 60.0f);
  // sync_from_canvas is the explicit way out: it drops the held text, rewrites it from the project
  // and leaves the state idle and valid.
  state.sync_from_canvas(project);
  EXPECT_TRUE(idle());
  EXPECT_EQ(state.validation, ValidationStatus(Valid{}));
  EXPECT_NE(state.json_text.find("\"center_x\": 60.0"), std::string::npos);
}

TEST_F(JsonEditorStateTest, ApplyToCanvasEndsAnyEditWhateverItsOutcome) {
  // The trailing commas make the text fail to parse. apply_to_canvas still ends the edit, records
  // the error and leaves the room where it was.
  edit("\"center_x\": 50.0", "\"center_x\": 90.0,,");
  state.apply_to_canvas(project);
  ASSERT_TRUE(state.apply_error.has_value());
  EXPECT_TRUE(state.apply_error->starts_with("Failed to parse JSON: "));
  EXPECT_EQ(centre(project).x, 50.0f);
  EXPECT_TRUE(idle());
  // Idle again: the canvas rewrites the text.
  move_rect(5.0f);
  frame();
  EXPECT_NE(state.json_text.find("\"center_x\": 55.0"), std::string::npos);
  EXPECT_TRUE(state.apply_error.has_value()); // only an edit or a button clears it

  // A valid edit followed by the button applies at once and clears the earlier error.
  edit("\"center_x\": 55.0", "\"center_x\": 95.0");
  state.apply_to_canvas(project);
  EXPECT_EQ(centre(project).x, 95.0f);
  EXPECT_FALSE(state.apply_error.has_value());
  EXPECT_TRUE(idle());
}

// A floor id that no save could store is refused by the text's reading: the panel shows it with
// its place, and neither the automatic apply nor the button lets it in.
TEST_F(JsonEditorStateTest, AFloorIdThatCannotBeSavedIsNotApplied) {
  // The id is refused while the text is read, so it shows as Invalid with its place and is never
  // scheduled.
  edit("\"id\": \"ground\"", "\"id\": \"../up\"");
  ASSERT_TRUE(std::holds_alternative<Invalid>(state.validation));
  const auto& bad = std::get<Invalid>(state.validation);
  EXPECT_EQ(bad.message,
            "floor id \"../up\" is not allowed: paths in archives must not have `..` at line 5 "
            "column 19");
  EXPECT_FALSE(state.pending_apply);
  clock.advance(5s);
  frame();
  state.apply_to_canvas(project);
  // The button reports the same message after the parse prefix, and neither the floors nor the
  // config take the id.
  EXPECT_EQ(state.apply_error, "Failed to parse JSON: " + bad.message);
  ASSERT_EQ(project.floors().size(), 1u);
  EXPECT_EQ(project.floors()[0].id, "ground");
  EXPECT_EQ(project.config().floors[0].id, "ground");
}

// Applied floors are matched by id: a second floor of one id would pour its rooms onto the first.
// The text is held, as any invalid one, for the user to mend.
TEST_F(JsonEditorStateTest, TwoFloorsOfOneIdAreNotApplied) {
  // Set directly, the whole text is replaced. Its second floor reuses the first floor's id and
  // carries a room of its own.
  state.json_text = R"({"floors": [{"id": "ground", "name": "G", "svg_path": "", "rooms": {}},
 {"id": "ground", "name": "Up", "svg_path": "", "rooms": {"r": ["R", 500, 500, {}]}}]})";
  state.text_edited(clock.now());
  ASSERT_TRUE(std::holds_alternative<Invalid>(state.validation));
  const auto& bad = std::get<Invalid>(state.validation);
  EXPECT_EQ(bad.message, "floor id \"ground\" is used by an earlier floor at line 2 column 84");
  EXPECT_FALSE(state.pending_apply);
  const std::string held = state.json_text;
  move_rect(20);
  frame();
  EXPECT_EQ(state.json_text, held);
  state.apply_to_canvas(project);
  EXPECT_EQ(state.apply_error, "Failed to parse JSON: " + bad.message);
  ASSERT_EQ(project.floors().size(), 1u);
  // The first floor still holds only Kitchen: the duplicate floor's room did not land on it.
  EXPECT_EQ(project.floors()[0].elements.size(), 1u);
  EXPECT_EQ(project.config().floors.size(), 1u);
}

TEST_F(JsonEditorStateTest, WithoutAutoSyncNothingHappensByItself) {
  // With auto sync off, an edit is not scheduled and the status row has two pieces instead of
  // three. The canvas still moves while the text keeps the typed 90.0, and only the explicit apply
  // moves the room.
  state.auto_sync = false;
  edit("\"center_x\": 50.0", "\"center_x\": 90.0");
  EXPECT_TRUE(idle());
  EXPECT_EQ(state.status_row().size(), 2u);
  clock.advance(10s);
  move_rect(3.0f);
  frame();
  EXPECT_EQ(centre(project).x, 53.0f);
  EXPECT_NE(state.json_text.find("90.0"), std::string::npos);
  EXPECT_TRUE(state.apply_json_to_project(project));
  EXPECT_EQ(centre(project).x, 90.0f);
}

TEST_F(JsonEditorStateTest, DeletedTextComesBackButStaysHeld) {
  // An emptied text is refilled from the project on the next frame and shown as valid. It is then
  // held against later canvas moves like any edited text.
  state.json_text.clear();
  state.text_edited(clock.now());
  frame();
  EXPECT_NE(state.json_text.find("\"Kitchen\""), std::string::npos);
  EXPECT_EQ(state.validation, ValidationStatus(Valid{}));
  const std::string refilled = state.json_text;
  move_rect(20.0f);
  frame();
  EXPECT_EQ(state.json_text, refilled);
}

TEST_F(JsonEditorStateTest, ClockGoingBackwardsCountsAsNoTimePassed) {
  edit("\"center_x\": 50.0", "\"center_x\": 70.0");
  // Putting the clock 10 s back must neither apply the edit nor stretch the wait. The apply comes
  // 1.5 s after the edit time, once the clock has passed it again.
  clock.set(clock.now() - 10s);
  frame();
  EXPECT_TRUE(state.pending_apply);
  clock.advance(10s + 1500ms);
  frame();
  EXPECT_EQ(centre(project).x, 70.0f);
}

TEST_F(JsonEditorStateTest, SyncFromProjectKeepsAWaitingEdit) {
  edit("\"center_x\": 50.0", "\"center_x\": 70.0");
  state.apply_error = "old";
  // A refresh from the project clears the old apply error but keeps the pending apply. The
  // refreshed text carries the project's own values, so the apply that follows moves nothing.
  state.sync_from_project(project);
  EXPECT_FALSE(state.apply_error.has_value());
  EXPECT_TRUE(state.pending_apply);
  clock.advance(1500ms);
  frame(); // applies the refreshed text: nothing moves
  EXPECT_EQ(centre(project).x, 50.0f);
  EXPECT_TRUE(idle());
}

TEST_F(JsonEditorStateTest, BadTextIsReportedAndChangesNothing) {
  const document::Project before = project;
  // Each text is invalid in its own way: deep nesting, a number beyond double range, an integer
  // too big for 64 bits, megabytes of invalid bytes, and a long unclosed text ending in a NUL
  // byte.
  const std::vector<std::string> texts = {
      std::string(100'000, '['),
      R"({"floors": [{"id": "g", "name": "G", "svg_path": "", "rooms": {"r": )"
      R"({"name": "R", "center_x": 1e400, "center_y": 0}}}]})",
      R"({"poll_interval": 123456789012345678901234567890})",
      std::string(2'000'000, '\xFF'),
      "{\"floors\": [" + std::string(3'000'000, ' ') + std::string(1, '\0'),
  };
  for (const std::string& text : texts) {
    state.json_text = text;
    state.text_edited(clock.now());
    EXPECT_TRUE(std::holds_alternative<Invalid>(state.validation)) << text.substr(0, 40);
    clock.advance(2s);
    frame();
    // Both the timed frame and the button must fail, leaving floors and config equal to the copy
    // taken before.
    state.apply_to_canvas(project);
    EXPECT_TRUE(state.apply_error.has_value());
    EXPECT_EQ(project.floors(), before.floors());
    EXPECT_EQ(project.config(), before.config());
  }
}

// The text that follows the canvas is patched frame by frame; edits by hand, a refill from the
// project or a held text in between must not let a patch land on a text it was not made for.
TEST_F(JsonEditorStateTest, FollowingTextIsTheProjectsTextThroughMovesEditsAndRefills) {
  for (int i = 2; i <= 40; ++i)
    project.floors_mut()[0].add_element(rect("room_" + std::to_string(i), "Room", i * 7.0f, 0.0f));
  std::mt19937 rng(9);
  for (int step = 0; step < 300; ++step) {
    // Each step moves three random rooms, y always by 1.5, and then either types, refills from the
    // project, syncs from the canvas or does nothing.
    for (int k = 0; k < 3; ++k)
      project.floors_mut()[0].elements[rng() % 40].shape.translate(
          static_cast<float>(rng() % 2000) / 7.0f - 140.0f, 1.5f);
    const unsigned what = rng() % 8;
    switch (what) {
    case 0: // a keystroke that keeps the text valid, then its apply
      replace_once(state.json_text, "\"name\": \"R", "\"name\": \"Rx");
      state.text_edited(clock.now());
      clock.advance(2s);
      break;
    case 1:
      state.sync_from_project(project);
      break;
    case 2:
      state.sync_from_canvas(project);
      break;
    default:
      break;
    }
    frame();
    if (what == 0)
      continue; // an applied text stays as typed
    // After any other step, the panel text must equal the text prepared whole from a copy of the
    // project. That holds only if no patch landed on a text it was not made for.
    document::Project copy = project;
    ASSERT_EQ(state.json_text, testing::panel_config_text(copy)) << "step " << step;
  }
}

// The hash must change for ids, names and centres at tenth precision. It must stay the same for
// rotation, lock, or a resize about the same centre, such as the 200 by 200 rectangle at -50.
TEST(CanvasHash, CountsIdsNamesAndCentresInTenthsOnly) {
  document::Project p = document::Project::make_default();
  p.floors_mut()[0].add_element(rect("a", "A", 0.0f, 0.0f));
  const auto base = testing::compute_canvas_hash(p.floors());
  const auto changed = [&](auto&& change) {
    document::Project q = p;
    change(q.floors_mut()[0].elements[0]);
    return testing::compute_canvas_hash(q.floors()) != base;
  };
  // A centre at 50.05 stays at 500 tenths, while 49.95 falls to 499 and changes the hash.
  EXPECT_FALSE(changed([](auto& e) { e.shape.translate(0.05f, 0.05f); }));
  EXPECT_TRUE(changed([](auto& e) { e.shape.translate(-0.05f, 0.0f); })); // 49.95: 499 tenths
  EXPECT_TRUE(changed([](auto& e) { e.shape.translate(-0.1f, 0.0f); }));
  EXPECT_TRUE(changed([](auto& e) { e.shape.translate(0.0f, 1.0f); }));
  EXPECT_TRUE(changed([](auto& e) { e.name = "B"; }));
  EXPECT_TRUE(changed([](auto& e) { e.id = "b"; }));
  EXPECT_FALSE(changed([](auto& e) { e.rotation = 1.0f; }));
  EXPECT_FALSE(changed([](auto& e) { e.locked = true; }));
  EXPECT_FALSE(changed([](auto& e) { e.shape = drawing::Rect{-50.0f, -50.0f, 200.0f, 200.0f}; }));
  // Ids and names are fenced: moving a letter between them is a change.
  document::Project q = p;
  // Id a with name A and id aA with an empty name give the same letters in a row, so the hash must
  // keep the two fields apart.
  q.floors_mut()[0].elements[0].id = "aA";
  q.floors_mut()[0].elements[0].name = "";
  EXPECT_NE(testing::compute_canvas_hash(q.floors()), base);
  // Far out and NaN centres hash without trouble.
  q.floors_mut()[0].elements[0].shape = drawing::Rect{3e38f, std::nanf(""), 1.0f, 1.0f};
  EXPECT_NE(testing::compute_canvas_hash(q.floors()), base);
}

} // namespace
} // namespace plantora::ui::json_editor
