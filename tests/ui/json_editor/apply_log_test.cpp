#include "ui/json_editor/apply_log.hpp"
#include "ui/json_editor/json_editor_state.hpp"

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace plantora::ui::json_editor {
namespace {

class ApplyLogTest : public ::testing::Test {
protected:
  ApplyLogTest() {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
    sink->set_pattern("%n|%l|%v");
    spdlog::drop(std::string(LOG_TARGET));
    auto logger = std::make_shared<spdlog::logger>(std::string(LOG_TARGET), sink);
    logger->set_level(spdlog::level::info);
    spdlog::register_logger(logger);
  }
  ~ApplyLogTest() override { spdlog::drop(std::string(LOG_TARGET)); }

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
  EXPECT_EQ(out.str(),
            "plantora::ui::json_editor|info|Created/updated 3 room elements from config\n");
  EXPECT_EQ(p.floors.size(), 2u);
  EXPECT_EQ(p.selected_floor_index, 0u);
}

TEST_F(ApplyLogTest, NoRoomsNoRecord) {
  document::Project p = document::Project::make_default();
  JsonEditorState state;
  state.json_text = "{}";
  EXPECT_TRUE(state.apply_json_to_project(p));
  state.json_text = "{";
  EXPECT_FALSE(state.apply_json_to_project(p));
  EXPECT_EQ(out.str(), "");
}

} // namespace
} // namespace plantora::ui::json_editor
