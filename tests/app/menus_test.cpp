/*
 * Drives the running app through its menus with the fixture's frame, click and probe helpers, and
 * also checks the menu model functions directly. It covers the labels, order and enabling of every
 * item at start, how Edit entries follow the history and the selection, and what the View, File,
 * Recent Files, Help and Exit entries do. It also checks that each Ctrl shortcut shown on the
 * shortcut card or in a menu label is bound. The probe records only the items drawn in the last
 * frame, so checks open a menu or draw a frame before reading it. Recent files are also read from,
 * and cleared to, a real list file in a temporary directory.
 */
#include "app/help_windows.hpp"
#include "app/keyboard.hpp"
#include "app/menu_model.hpp"
#include "app_fixture.hpp"
#include "document/recent_files.hpp"

#include <unistd.h>

#include <fstream>

namespace plantora::testing {
namespace {

using app::MenuEntry;

TEST_F(AppTest, FreshStartEditMenuIsDisabledAndFileMenuEnabledWhereBuilt) {
  // Only the open menu's items are probed, so each menu is opened before its items are read; at a
  // fresh start nothing is selected and the history is empty.
  open_menu("Edit");
  for (const char* id : {"Undo (Ctrl+Z)", "Redo (Ctrl+Y)", "Copy (Ctrl+C)", "Paste (Ctrl+V)",
                         "Delete (Del)", "Lock Selected (Ctrl+L)", "Unlock Selected (Ctrl+Shift+L)",
                         "Group (Ctrl+G)", "Ungroup (Ctrl+Shift+G)"})
    EXPECT_FALSE(item(std::string("menu/") + id).enabled) << id;
  EXPECT_TRUE(item("menu/Sync JSON from Canvas").enabled);
  open_menu("View");
  // Zoom to Selection needs a selection, while Zoom to Fit works even on an empty floor.
  EXPECT_FALSE(item("menu/Zoom to Selection").enabled);
  EXPECT_TRUE(item("menu/Zoom to Fit").enabled);
  EXPECT_TRUE(item("menu/Switch to Light Mode").enabled);
  open_menu("File");
  EXPECT_TRUE(item("menu/New Project").enabled);
  EXPECT_TRUE(item("menu/Exit").enabled);
  EXPECT_TRUE(item("menu/Save (Ctrl+S)").enabled);
  EXPECT_TRUE(item("menu/Export PDF").enabled);
}

// Every item of every menu at a fresh start, top to bottom: exact label and whether it is enabled.
TEST_F(AppTest, EveryMenuItemLabelOrderAndEnablingAtStart) {
  // One frame builds the menu bar, whose titles the probe keeps under the menubar/ prefix.
  frame();
  EXPECT_EQ(probe.texts_with_prefix("menubar/"),
            (std::vector<std::string>{"File", "Edit", "View", "Preview", "Settings", "Help"}));
  using Items = std::vector<std::pair<std::string, bool>>;
  // Each menu's expected items in drawn order, each paired with whether it is enabled, so one
  // vector comparison checks label, order and enabling together.
  const std::pair<const char*, Items> menus[] = {
      {"File",
       {{"New Project", true},
        {"Open... (Ctrl+O)", true},
        {"Recent Files", true},
        {"Save (Ctrl+S)", true},
        {"Save As...", true},
        {"Import SVG as Elements...", true},
        {"Import Background...", true},
        {"Clear Background", true},
        {"Export SVG", true},
        {"Export PNG", true},
        {"Export PDF", true},
        {"Export JSON Config", true},
        {"Exit", true}}},
      {"Edit",
       {{"Undo (Ctrl+Z)", false},
        {"Redo (Ctrl+Y)", false},
        {"Copy (Ctrl+C)", false},
        {"Paste (Ctrl+V)", false},
        {"Delete (Del)", false},
        {"Lock Selected (Ctrl+L)", false},
        {"Unlock Selected (Ctrl+Shift+L)", false},
        {"Group (Ctrl+G)", false},
        {"Ungroup (Ctrl+Shift+G)", false},
        {"Sync JSON from Canvas", true}}},
      {"View",
       {{"Reset View", true},
        {"Zoom to Fit", true},
        {"Zoom to Selection", false},
        {"Show Grid", true},
        {"Snap to Grid", true},
        {"Snap to Elements", true},
        {"Show Minimap", true},
        {"Properties Panel", true},
        {"Layers Panel", true},
        {"Auto-save", true},
        {"Switch to Light Mode", true}}},
      {"Preview", {{"Open Preview Window", true}}},
      {"Settings", {{"Configure Home Assistant...", true}}},
      {"Help", {{"Keyboard Shortcuts", true}, {"About Plantora", true}}},
  };
  for (const auto& [title, expected] : menus) {
    open_menu(title);
    Items shown;
    // Recent Files is a submenu header recorded under menubar/, so it is taken in as well to keep
    // its place between Open and Save.
    for (const auto& i : probe.items)
      if (i.id.starts_with("menu/") || i.id == "menubar/Recent Files")
        shown.emplace_back(i.text, i.enabled);
    EXPECT_EQ(shown, expected) << title;
    click_at(ImVec2(700.0f, 450.0f)); // a click outside closes the menu
  }
}

// The labels are built from the newest action's description, here Add plus the element's name, and
// each entry is enabled only while its stack holds an action; one undo moves the action from the
// undo side to the redo side.
TEST(EditMenuModel, UndoAndRedoLabelsCarryTheNewestDescription) {
  drawing::History h;
  EXPECT_EQ(app::undo_entry(h), (MenuEntry{"Undo (Ctrl+Z)", false}));
  drawing::Element e = rect_element("room_1", "Room 1", 0, 0);
  h.push(drawing::Action::add(e, "ground"));
  EXPECT_EQ(app::undo_entry(h), (MenuEntry{"Undo Add Room 1 (Ctrl+Z)", true}));
  EXPECT_EQ(app::redo_entry(h), (MenuEntry{"Redo (Ctrl+Y)", false}));
  h.undo();
  EXPECT_EQ(app::undo_entry(h).enabled, false);
  EXPECT_EQ(app::redo_entry(h), (MenuEntry{"Redo Add Room 1 (Ctrl+Y)", true}));
}

TEST_F(AppTest, EditMenuEnablingFollowsTheSelection) {
  auto& f = app.project.current_floor_mut();
  f.elements = {rect_element("a", "A", 0, 0), rect_element("b", "B", 0, 0)};
  f.elements[1].group_id = "g";
  // Each case sets the primary id and the selected set; element b carries group_id g, so Ungroup
  // is on whenever b is in the set, and no element is locked, so Unlock stays off.
  struct Case {
    std::optional<std::string> primary;
    std::unordered_set<std::string> ids;
    bool copy, lock, unlock, group, ungroup;
  };
  // In the second case two ids make Group possible; in the last, a primary with an empty set turns
  // Copy on but Lock off, since Copy follows the primary while Lock follows the set.
  const Case cases[] = {
      {"a", {"a"}, true, true, false, false, false},
      {"a", {"a", "b"}, true, true, false, true, true},
      // Set without primary: Copy and Delete off, the predicates still asked.
      {std::nullopt, {"b"}, false, true, false, false, true},
      {"a", {}, true, false, false, false, false},
  };
  for (const auto& c : cases) {
    app.canvas.selected_id = c.primary;
    app.canvas.selected_ids = c.ids;
    const auto m = app::edit_menu(app);
    EXPECT_EQ(m.copy.enabled, c.copy);
    // Delete is enabled by the same rule as Copy, so it is checked against the copy column.
    EXPECT_EQ(m.remove.enabled, c.copy);
    EXPECT_EQ(m.lock.enabled, c.lock);
    EXPECT_EQ(m.unlock.enabled, c.unlock);
    EXPECT_EQ(m.group.enabled, c.group);
    EXPECT_EQ(m.ungroup.enabled, c.ungroup);
  }
}

TEST_F(AppTest, EditMenuCopyRunsTheCommand) {
  app.project.current_floor_mut().elements = {rect_element("a", "A", 0, 0)};
  app.canvas.selected_id = "a";
  app.canvas.selected_ids = {"a"};
  open_menu("Edit");
  // The click runs the command within that frame, so the clipboard already holds the one selected
  // element.
  click("menu/Copy (Ctrl+C)");
  EXPECT_EQ(app.clipboard.size(), 1u);
  frame();
  EXPECT_FALSE(probe.has("menu/Copy (Ctrl+C)")); // the menu closed
}

TEST_F(AppTest, ViewCheckBoxLeavesTheMenuOpenAndIsTheToolbarSwitch) {
  open_menu("View");
  // The click turns show_grid off, and as a check box it keeps the menu open; the toolbar's Grid
  // button reads the same setting, so it is no longer highlighted.
  click("menu/Show Grid");
  EXPECT_FALSE(app.canvas_settings.show_grid);
  EXPECT_TRUE(probe.has("menu/Show Grid"));
  EXPECT_FALSE(item("toolbar/Grid").highlighted);
}

TEST_F(AppTest, ViewButtons) {
  app.canvas.zoom = 3.0f;
  app.canvas.pan = {10, 20};
  open_menu("View");
  // Reset View puts the zoom back to 1 and the pan at the origin.
  click("menu/Reset View");
  EXPECT_EQ(app.canvas.zoom, 1.0f);
  EXPECT_EQ(app.canvas.pan, (ui::Vec2{0, 0}));
  open_menu("View");
  // Zoom is set again after the menu opens, so that the fit, not the earlier reset, is what brings
  // it back to 1.
  app.canvas.zoom = 3.0f;
  click("menu/Zoom to Fit");
  // The fit runs at the end of the same frame: an empty floor resets the view.
  EXPECT_FALSE(app.zoom_to_fit_requested);
  EXPECT_EQ(app.canvas.zoom, 1.0f);
  open_menu("View");
  click("menu/Switch to Light Mode");
  EXPECT_FALSE(app.dark_mode);
  // The style follows dark_mode on the next frame, which applies the light window background.
  frame();
  EXPECT_FLOAT_EQ(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, 248.0f / 255.0f);
  open_menu("View");
  // The label now offers the way back to the dark theme.
  EXPECT_TRUE(probe.has("menu/Switch to Dark Mode"));
}

// New Project resets the document, selection, view, history and file path, but leaves the
// clipboard, the tool and the status line as they were.
TEST_F(AppTest, NewProjectResetsTheDocumentAndKeepsClipboardAndStatus) {
  app.project.current_floor_mut().name = "Changed";
  app.project.current_floor_mut().elements = {rect_element("a", "A", 0, 0)};
  app.canvas.selected_id = "a";
  app.canvas.zoom = 2.0f;
  app.history.push(drawing::Action::add(rect_element("a", "A", 0, 0), "ground"));
  app.current_file = "/tmp/house.svj";
  app.clipboard = {rect_element("a", "A", 0, 0)};
  app.canvas_settings.tool = ui::Tool::Line;
  app.set_status("kept");
  open_menu("File");
  click("menu/New Project");
  // The edited document has unsaved changes, so the prompt is answered with dont_save to let the
  // reset go ahead.
  answer("unsaved/dont_save");
  EXPECT_EQ(app.project.current_floor().name, "Ground Floor");
  EXPECT_TRUE(app.project.current_floor().elements.empty());
  EXPECT_FALSE(app.canvas.selected_id);
  EXPECT_EQ(app.canvas.zoom, 1.0f);
  EXPECT_TRUE(app.history.undo_stack().empty());
  EXPECT_FALSE(app.current_file);
  EXPECT_EQ(app.clipboard.size(), 1u);
  EXPECT_EQ(app.canvas_settings.tool, ui::Tool::Line);
  EXPECT_EQ(app.status->first, "kept");
  // The configuration text follows the new project.
  EXPECT_NE(app.json_editor.json_text.find("Ground Floor"), std::string::npos);
  EXPECT_EQ(app.json_editor.json_text.find("Changed"), std::string::npos);
}

TEST_F(AppTest, RecentFilesSubmenu) {
  open_menu("File");
  // The submenu needs a frame before its items are probed; with an empty list it shows only a
  // placeholder and no Clear entry.
  click("menubar/Recent Files");
  frame();
  EXPECT_TRUE(probe.has("menu/No recent files"));
  EXPECT_FALSE(probe.has("menu/Clear Recent Files"));

  // The list is set directly while the submenu stays open, and the next frame draws its entries.
  app.recent_files = {"/home/u/plans/house.svj", "/home/u/office.svj"};
  frame();
  // Each entry is labelled with the file name alone, so /home/u/plans/house.svj shows as
  // house.svj.
  EXPECT_EQ(probe.texts_with_prefix("menu/house.svj"), std::vector<std::string>{"house.svj"});
  click("menu/Clear Recent Files");
  EXPECT_TRUE(app.recent_files.empty());
  frame();
  EXPECT_FALSE(probe.has("menubar/Recent Files")); // both menus closed
}

// The list names one existing file and one that was never created; only the existing one is loaded
// at start, and clearing rewrites the file as an empty JSON array.
TEST(RecentFiles, ReadAtStartAndClearedToAnEmptyListFile) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("plantora_recent_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto kept = dir / "kept.svj";
  std::ofstream(kept) << "x";
  // The plantora subfolder is not created here, so the asserted write has to make it.
  const auto list = dir / "plantora" / "recent_files.json";
  ASSERT_TRUE(document::write_recent_files(list, {kept, dir / "deleted.svj"}));

  HeadlessImGui imgui;
  util::TestClock clock;
  // The app reads the list at construction, from the path given in its environment.
  app::PlantoraApp app(app::AppEnvironment{.clock = &clock, .recent_files_path = list});
  EXPECT_EQ(app.recent_files, std::vector<std::filesystem::path>{kept});
  app.clear_recent_files();
  EXPECT_TRUE(app.recent_files.empty());
  std::ifstream in(list);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[]");
  std::filesystem::remove_all(dir);
}

TEST_F(AppTest, HelpWindowsOpenAndClose) {
  open_menu("Help");
  // The click only sets about_window_open; the window itself is drawn on the next frame.
  click("menu/About Plantora");
  EXPECT_TRUE(app.about_window_open);
  frame();
  const auto& window = item("about/window");
  // A window 350 wide centred on x 700 starts near 525, checked within 20 units.
  EXPECT_NEAR(window.min_x, 700.0f - 175.0f, 20.0f); // centred, 350 wide
  click("about/email");
  // The e-mail link goes through the shell, which records exactly one mailto URL.
  ASSERT_EQ(shell.urls.size(), 1u);
  EXPECT_TRUE(shell.urls[0].starts_with("mailto:"));
  click("about/Close");
  EXPECT_FALSE(app.about_window_open);

  open_menu("Help");
  // Choosing Keyboard Shortcuts twice still leaves the window open, so the item opens the window
  // rather than toggling it.
  click("menu/Keyboard Shortcuts");
  open_menu("Help");
  click("menu/Keyboard Shortcuts");
  EXPECT_TRUE(app.shortcuts_window_open);
  frame();
  EXPECT_TRUE(probe.has("shortcuts/window"));
}

// A keystroke text of the card or a menu label ("Ctrl+Shift+G") as the key event it names.
std::optional<ui::KeyEvent> keystroke(std::string_view text) {
  // Strips Ctrl+ and then Shift+, in that order, setting a modifier bit for each; what remains
  // must be one character with Ctrl set, else there is no event. Ctrl+Shift+G gives G with both
  // bits, while Escape, Del or Shift+Ctrl+G give nothing.
  int mods = 0;
  for (const auto& [name, bit] :
       {std::pair{"Ctrl+", ui::mods::Control}, {"Shift+", ui::mods::Shift}})
    if (text.starts_with(name)) {
      mods |= bit;
      text.remove_prefix(std::string_view(name).size());
    }
  if (!(mods & ui::mods::Control) || text.size() != 1)
    return std::nullopt;
  return ui::KeyEvent{text[0], ui::KeyAction::Press, mods, text[0]};
}

TEST_F(AppTest, EveryCtrlShortcutTheCardAndTheMenusShowIsBound) {
  std::vector<std::string> shown;
  // Gathers every key text on the card, then every Ctrl text inside a menu label's parentheses,
  // such as Ctrl+Z from Undo (Ctrl+Z).
  for (const auto& section : app::SHORTCUT_SECTIONS)
    for (std::size_t r = 0; r < section.count; ++r)
      shown.emplace_back(section.rows[r].key);
  for (const char* title : {"File", "Edit"}) {
    open_menu(title);
    for (const auto& label : probe.texts_with_prefix("menu/"))
      if (const auto at = label.find("(Ctrl+"); at != std::string::npos)
        shown.push_back(label.substr(at + 1, label.find(')', at) - at - 1));
    // Escape closes the menu so that the next title can be opened.
    tap(ui::keys::Escape);
  }
  int checked = 0;
  for (const std::string& text : shown) {
    const auto key = keystroke(text);
    // Texts that name no Ctrl keystroke, such as mouse gestures or Del, are skipped and not
    // counted.
    if (!key)
      continue;
    ++checked;
    const ui::KeyEvent events[] = {*key};
    // A bound shortcut yields some request, so a result equal to an empty KeyboardRequests means
    // the keystroke does nothing.
    EXPECT_NE(app::keyboard_requests(app::read_keyboard_input(events, false), true, true),
              app::KeyboardRequests{})
        << text;
  }
  // File gives Ctrl+O and Ctrl+S; Edit gives Undo, Redo, Copy, Paste, Lock, Unlock, Group and
  // Ungroup, since Delete carries no Ctrl.
  EXPECT_EQ(checked, 17); // 7 on the card, 2 in File, 8 in Edit
}

TEST(ShortcutCard, DrawingRowsSayWhatTheCanvasDoes) {
  // The fourth section is expected to be Drawing, and the heading assert stops the row check if
  // the section order changes.
  const auto& drawing = app::SHORTCUT_SECTIONS[3];
  ASSERT_EQ(drawing.heading, "Drawing");
  std::vector<std::pair<std::string_view, std::string_view>> rows;
  for (std::size_t r = 0; r < drawing.count; ++r)
    rows.emplace_back(drawing.rows[r].key, drawing.rows[r].description);
  EXPECT_EQ(rows, (std::vector<std::pair<std::string_view, std::string_view>>{
                      {"Click first point", "Close Polygon"},
                      {"Double-click", "Finish Bezier"},
                      {"Right-click", "Finish Bezier / Discard Polygon"},
                      {"Escape", "Cancel Drawing"},
                      {"Drag handle", "Resize/Rotate"}}));
}

TEST_F(AppTest, ExitClosesTheWindow) {
  open_menu("File");
  click("menu/Exit");
  // Exit asks the shell to close the window, and the test shell records that request.
  EXPECT_TRUE(shell.closed);
}

TEST(MenuModel, LabelsOfPathsAndTheThemeSwitch) {
  EXPECT_EQ(app::theme_switch_label(true), "Switch to Light Mode");
  EXPECT_EQ(app::theme_switch_label(false), "Switch to Dark Mode");
  // The label keeps only the last path part and falls back to the whole path when there is none,
  // as for /; bytes that are not valid text are each replaced, and the rest of the name is kept.
  EXPECT_EQ(app::recent_file_label("/home/u/house.svj"), "house.svj");
  EXPECT_EQ(app::recent_file_label("/"), "/");
  EXPECT_EQ(app::recent_file_label(std::string("/tmp/b\xff\xfe.svj")),
            "b\xEF\xBF\xBD\xEF\xBF\xBD.svj");
}

} // namespace
} // namespace plantora::testing
