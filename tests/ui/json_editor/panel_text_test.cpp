/*
 * Checks how the editor panel's text is prepared from a project and read back. A stored token
 * appears only as a mask and survives an apply. Text the box cannot hold is kept, escaped or
 * replaced. The pieced and patched panel text stays equal to the text prepared whole. The token
 * tests run sync_from_project and then apply_json_to_project on the same project. The cache test
 * feeds random project edits through panel_config_patch and replays each patch onto a string kept
 * apart.
 */
#include "ui/json_editor/json_editor_state.hpp"
#include "ui/json_editor/panel_text.hpp"

#include "support/panel_config_text.hpp"
#include "support/random_edits.hpp"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <utility>
#include <vector>

namespace plantora::ui::json_editor {
namespace {

// Builds the default project with a connection config whose address is fixed and whose token is
// the given string, so only the token varies between cases.
document::Project project_with_token(std::string token) {
  document::Project p = document::Project::make_default();
  p.config_mut().home_assistant =
      document::HomeAssistantConfig{"http://ha.local:8123", std::move(token)};
  return p;
}

TEST(TokenMask, PanelShowsTheMaskAndApplyKeepsTheStoredToken) {
  // The tokens cover plain letters, characters that JSON must escape and bytes above 0x7F, so the
  // mask has to stand for the whole value whatever its escaped form looks like.
  for (const std::string token : {"secret", "with \"quote\" and \\ and \t", "K\xC3\xBC"}) {
    document::Project p = project_with_token(token);
    JsonEditorState state;
    state.sync_from_project(p);
    EXPECT_NE(state.json_text.find("\"token\": \"********\""), std::string::npos)
        << state.json_text;
    EXPECT_EQ(state.json_text.find("secret"), std::string::npos);
    // The text holds only the mask, yet the apply must leave the stored token exactly as it was,
    // escapes and all.
    ASSERT_TRUE(state.apply_json_to_project(p));
    EXPECT_EQ(p.config().home_assistant->token, token);
    // The file side keeps the real token.
    EXPECT_NE(p.get_config_json().find("\"token\""), std::string::npos);
    // The config's own JSON output is the file side, unmasked, so it must equal the pretty
    // printing of the config as stored.
    EXPECT_EQ(p.get_config_json(), *p.config().to_json_pretty());
  }
}

TEST(TokenMask, AnyOtherValueReplacesTheToken) {
  document::Project p = project_with_token("secret");
  JsonEditorState state;
  state.sync_from_project(p);
  const auto at = state.json_text.find("********");
  // 8 is the mask's length, so the mask and nothing else is swapped for the new value.
  state.json_text.replace(at, 8, "fresh");
  ASSERT_TRUE(state.apply_json_to_project(p));
  EXPECT_EQ(p.config().home_assistant->token, "fresh");
  // No token stored: the text is shown as it is and a typed mask is taken literally.
  document::Project empty = project_with_token("");
  state.sync_from_project(empty);
  EXPECT_NE(state.json_text.find("\"token\": \"\""), std::string::npos);
  const auto blank = state.json_text.find("\"token\": \"\"");
  // 11 is the length of the empty token entry, quotes included; with no stored token behind it,
  // the typed mask becomes the token itself.
  state.json_text.replace(blank, 11, "\"token\": \"********\"");
  ASSERT_TRUE(state.apply_json_to_project(empty));
  EXPECT_EQ(empty.config().home_assistant->token, "********");
}

TEST(EditorSafeText, KeepsWhatTheBoxHoldsAndEscapesTheRest) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain \t text", "plain \t text"},
      {"K\xC3\xBC"
       "che \xE4\xB8\xAD",
       "K\xC3\xBC"
       "che \xE4\xB8\xAD"},
      {"a\xF0\x9F\x98\x80z", "a\\ud83d\\ude00z"},
      {"a\xFF"
       "b\xE4\xB8",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate is no character
  };
  // Each input must come out of editor_safe_text as its paired string. Valid sequences within
  // three bytes stay as they are, and a four-byte one becomes a pair of JSON escapes. Bytes that
  // form no character become replacement sequences, one per byte in these cases: one for the lone
  // byte, two for the cut-short pair, three for the encoded surrogate.
  for (const auto& [in, out] : cases)
    EXPECT_EQ(editor_safe_text(in), out) << in;
}

TEST(EditorSafeText, NamesBeyondTheBasicPlaneSurviveAnApply) {
  document::Project p = document::Project::make_default();
  drawing::Element e;
  e.id = "room_1";
  // A four-byte sequence, which the panel shows as an escaped pair; the apply must turn that pair
  // back into the same bytes.
  e.name = "Sofa \xF0\x9F\x9B\x8B";
  e.shape = drawing::Rect{0, 0, 10, 10};
  p.floors_mut()[0].add_element(e);
  JsonEditorState state;
  state.sync_from_project(p);
  EXPECT_NE(state.json_text.find("Sofa \\ud83d\\udecb"), std::string::npos);
  ASSERT_TRUE(state.apply_json_to_project(p));
  EXPECT_EQ(p.floors()[0].elements[0].name, e.name);
}

} // namespace
} // namespace plantora::ui::json_editor

namespace plantora::ui::json_editor {
namespace {

// The panel's pieced text (mask and escapes applied piece by piece) is the whole text prepared,
// written whole or patched from the text before.
TEST(PanelTextCache, MatchesThePreparedWholeTextThroughRandomEdits) {
  // Ten seeds of 150 random project edits each. Every step compares both the cache's written text
  // and the replayed string with the text prepared whole.
  for (unsigned seed = 1; seed <= 10; ++seed) {
    std::mt19937 rng(seed);
    document::Project p = document::Project::make_default();
    document::ConfigTextCache cache(panel_text_form());
    document::RoomSync rooms;
    std::string patched;
    std::uint64_t revision = 0;
    for (int step = 0; step < 150; ++step) {
      testing::random_edit(p, rng);
      document::Project copy = p; // synchronised apart, so the rooms reach the sync unsynchronised
      const std::string whole = testing::panel_config_text(copy);
      const document::TextPatch& patch = panel_config_patch(p, rooms, cache);
      std::string written;
      cache.write(written);
      ASSERT_EQ(written, whole) << "seed " << seed << " step " << step;
      // An unchanged target revision means there is nothing to replay. Otherwise the patch must
      // start from the revision and size replayed so far, and a whole patch replaces the string
      // instead of editing it.
      if (patch.to != revision) {
        ASSERT_EQ(patch.from, revision);
        ASSERT_EQ(patch.from_size, patched.size());
        if (patch.whole)
          patched = written;
        else
          document::apply_text_edits(patched, patch.edits);
        revision = patch.to;
      }
      // Size and bytes must match after every step, whether a patch was replayed or not.
      ASSERT_EQ(patched.size(), patch.to_size);
      ASSERT_EQ(patched, whole) << "seed " << seed << " step " << step;
    }
  }
}

} // namespace
} // namespace plantora::ui::json_editor
