/*
 * Checks what applying JSON text through JsonEditorState writes to the log. A successful apply
 * with rooms gives one info line counting room elements across all floors. An apply without rooms,
 * or with text that does not parse, gives nothing. The fixture captures the log in a string stream
 * while each test runs.
 */
#include "ui/json_editor/apply_log.hpp"
#include "ui/json_editor/json_editor_state.hpp"

#include "util/log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace plantora::ui::json_editor {
namespace {

class ApplyLogTest : public ::testing::Test {
protected:
  ApplyLogTest() { util::install_logging_to(util::parse_log_filter("info"), out); }
  // The destructor body runs before out is destroyed, so logging is switched away from out while
  // the stream still exists.
  ~ApplyLogTest() override {
    util::install_logging(util::parse_log_filter(std::nullopt), util::LogColour::Never);
  }

  std::ostringstream out;
};

TEST_F(ApplyLogTest, CountsEveryRoomOfTheAppliedText) {
  document::Project p = document::Project::make_default();
  JsonEditorState state;
  state.json_text = R"({"floors": [
    {"id": "ground", "name": "G", "svg_path": "", "rooms": {
      "a": {"name": "A", "center_x": 0, "center_y": 0},
      "b": {"name": "B", "center_x": 200, "center_y": 150}}},
    {"id": "upper", "name": "U", "svg_path": "", "rooms": {
      "c": {"name": "C", "center_x": 5, "center_y": 5}}}]})";
  ASSERT_TRUE(state.apply_json_to_project(p));
  const std::string logged = out.str();
  EXPECT_TRUE(logged.ends_with(
      " INFO plantora::ui::json_editor] Created/updated 3 room elements from config\n"))
      << logged;
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1);
  EXPECT_EQ(p.floors().size(), 2u);
  EXPECT_EQ(p.selected_floor_index, 0u);
}

TEST_F(ApplyLogTest, NoRoomsNoRecord) {
  document::Project p = document::Project::make_default();
  JsonEditorState state;
  state.json_text = "{}";
  EXPECT_TRUE(state.apply_json_to_project(p));
  state.json_text = "{";
  // Unparsable text fails the apply and, like the config without rooms, leaves the log empty.
  EXPECT_FALSE(state.apply_json_to_project(p));
  EXPECT_EQ(out.str(), "");
}

} // namespace
} // namespace plantora::ui::json_editor
