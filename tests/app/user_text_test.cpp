// Names and paths are shown in full wherever they appear in menus and drop-downs: "##" and "###"
// in them are plain text. Same-length texts with and without "##" must draw the same number of
// glyphs; the toolkit's own labels would hide what follows "##".

#include "app/floor_commands.hpp"
#include "app_fixture.hpp"

namespace plantora::testing {
namespace {

int drawn_vertices() {
  const ImDrawData* d = ImGui::GetDrawData();
  int n = 0;
  for (int i = 0; d && i < d->CmdListsCount; ++i)
    n += d->CmdLists[i]->VtxBuffer.Size;
  return n;
}

class UserText : public AppTest {
protected:
  // Vertices of the frame drawn with `name`, after `setup` put it in place.
  template <typename Setup> int vertices_with(const std::string& name, Setup setup) {
    setup(name);
    frames(2);
    return drawn_vertices();
  }
};

TEST_F(UserText, UndoAndRedoLabelsShowTheWholeName) {
  const auto with_undo = [&](const std::string& name) {
    app.history = drawing::History();
    app.history.push(drawing::Action::add(rect_element("room_1", name, 0, 0), "ground"));
  };
  with_undo("Hall##2");
  open_menu("Edit");
  EXPECT_TRUE(probe.has("menu/Undo Add Hall##2 (Ctrl+Z)"));
  const int hashes = vertices_with("Hall##2", with_undo);
  const int plain = vertices_with("Hallxx2", with_undo);
  EXPECT_EQ(hashes, plain);
  EXPECT_TRUE(probe.has("menubar/Edit")); // still open: the label change kept the item's place

  // A long name widens the menu to the whole label.
  with_undo("Hall##" + std::string(60, 'w'));
  frames(2);
  const auto& undo = item("menu/Undo Add Hall##" + std::string(60, 'w') + " (Ctrl+Z)");
  const std::string label = "Undo Add Hall##" + std::string(60, 'w') + " (Ctrl+Z)";
  EXPECT_GE(undo.max_x - undo.min_x, ImGui::CalcTextSize(label.c_str()).x);
}

TEST_F(UserText, RecentFileNamesShowInFull) {
  const auto with_file = [&](const std::string& name) {
    app.recent_files = {"/home/u/" + name, "/home/u/plan###x.svj", "/home/u/other###x.svj"};
  };
  with_file("a##b.svj");
  open_menu("File");
  click("menubar/Recent Files");
  const int hashes = vertices_with("a##b.svj", with_file);
  EXPECT_EQ(hashes, vertices_with("axxb.svj", with_file));
  // "###" gives no two entries one identity: both are laid out, one under the other.
  const auto& plan = item("menu/plan###x.svj");
  const auto& other = item("menu/other###x.svj");
  EXPECT_GT(other.min_y, plan.min_y);
}

TEST_F(UserText, FloorNamesShowInFullClosedAndOpen) {
  app::add_floor(app.project);
  const auto with_name = [&](const std::string& name) { app.project.floors_mut()[0].name = name; };
  const int closed = vertices_with("Hall##2", with_name);
  EXPECT_EQ(closed, vertices_with("Hallxx2", with_name));
  click("properties/floor_combo");
  const int open = vertices_with("Hall##2", with_name);
  EXPECT_EQ(open, vertices_with("Hallxx2", with_name));
  EXPECT_EQ(probe.texts_with_prefix("properties/floor_option"),
            (std::vector<std::string>{"Hallxx2", "Floor 2"}));

  // The list grows to the longest name.
  const std::string long_name = "Wing##" + std::string(60, 'w');
  with_name(long_name);
  frames(2);
  const auto* option = &probe.items[0];
  for (const auto& i : probe.items)
    if (i.id == "properties/floor_option" && i.text == long_name)
      option = &i;
  EXPECT_GE(option->max_x - option->min_x, ImGui::CalcTextSize(long_name.c_str()).x);
}

} // namespace
} // namespace plantora::testing
