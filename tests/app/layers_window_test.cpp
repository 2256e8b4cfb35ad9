/*
 * Tests the floor's layer commands directly and through the Layers window driven by the AppTest
 * fixture. add_layer appends a layer whose id avoids ids already taken. apply_layer_changes writes
 * visibility and lock from a list of changes. The window lists the current floor's layers and
 * calls these commands through its buttons.
 */
#include "app/floor_commands.hpp"
#include "app_fixture.hpp"

namespace plantora::testing {
namespace {

// Ids come out in list order, so comparing vectors also checks where add_layer appends.
std::vector<std::uint64_t> layer_ids(const document::Floor& f) {
  std::vector<std::uint64_t> ids;
  for (const auto& l : f.layers)
    ids.push_back(l.id);
  return ids;
}

TEST(LayerCommands, PlusCountsLayersAndSkipsTakenIds) {
  document::Floor f("ground", "Ground Floor");
  app::add_layer(f);
  app::add_layer(f);
  // A new floor already holds layer 0, so two adds give ids 1 and 2.
  EXPECT_EQ(layer_ids(f), (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(f.layers[2].name, "Layer 2");
  EXPECT_TRUE(f.layers[2].visible);
  EXPECT_FALSE(f.layers[2].locked);

  // Read from a file with ids 0 and 2: "+" would repeat 2, so it takes 3.
  document::Floor read("f", "F");
  // The layer count is 2, but id 2 is taken; add_layer therefore uses 3 and names the layer after
  // the id.
  read.layers = {{0, "Layer 0"}, {2, "Layer 2"}};
  app::add_layer(read);
  EXPECT_EQ(read.layers.back().id, 3u);
  EXPECT_EQ(read.layers.back().name, "Layer 3");
}

TEST(LayerCommands, ChangesSetBothFlagsOfTheFirstLayerWithTheId) {
  document::Floor f("f", "F");
  f.layers = {{0, "A"}, {5, "B"}, {5, "C"}};
  // Each change is {id, visible, locked}. Id 5 matches index 1 only, so "C" at index 2 keeps its
  // default visibility. Id 9 matches no layer and changes nothing.
  app::apply_layer_changes(f, {{5, false, true}, {0, true, true}, {9, false, false}});
  EXPECT_FALSE(f.layers[1].visible);
  EXPECT_TRUE(f.layers[1].locked);
  EXPECT_TRUE(f.layers[2].visible);
  EXPECT_TRUE(f.layers[0].locked);
}

TEST_F(AppTest, LayersWindowListsTogglesAndAdds) {
  app.layers_window_open = true;
  frame();
  EXPECT_EQ(probe.texts_with_prefix("layers/name"), std::vector<std::string>{"Layer 0"});
  EXPECT_TRUE(item("layers/visible").highlighted);
  EXPECT_FALSE(item("layers/lock").highlighted);

  click("layers/+");
  frame();
  EXPECT_EQ(probe.texts_with_prefix("layers/name"),
            (std::vector<std::string>{"Layer 0", "Layer 1"}));

  click("layers/visible"); // the last row's box
  EXPECT_FALSE(app.project.current_floor().layers[1].visible);
  click("layers/lock");
  EXPECT_TRUE(app.project.current_floor().layers[1].locked);
  EXPECT_FALSE(app.project.current_floor().layers[1].visible);
  // Toggling and adding layers pushes no undo entry and sets no status message.
  EXPECT_TRUE(app.history.undo_stack().empty());
  EXPECT_FALSE(app.status);
}

TEST_F(AppTest, LayersWindowFollowsTheCurrentFloor) {
  app.layers_window_open = true;
  app::add_floor(app.project);
  // add_floor makes the new floor current; renaming its layer shows which floor the window lists.
  app.project.current_floor_mut().layers[0].name = "Upstairs";
  frame();
  EXPECT_EQ(probe.texts_with_prefix("layers/name"), std::vector<std::string>{"Upstairs"});
  // Selecting index 0 again must switch the list back on the next frame.
  app.project.selected_floor_index = 0;
  frame();
  EXPECT_EQ(probe.texts_with_prefix("layers/name"), std::vector<std::string>{"Layer 0"});
}

} // namespace
} // namespace plantora::testing
