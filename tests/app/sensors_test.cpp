// Sensor placement, the Add Sensor dialog and the Home Assistant dialog, driven through frames.

#include "app/sensor_palette.hpp"
#include "app_fixture.hpp"

#include <imgui_internal.h>

#include <cmath>
#include <map>
#include <numbers>

namespace plantora::testing {
namespace {

using preview::SensorType;

class SensorsTest : public AppTest {
protected:
  // Returns a reference into the project, so it must be taken again after anything that replaces
  // the project or its floors.
  document::Floor& floor() { return app.project.current_floor_mut(); }

  // The screen point of a floor point, with the transform the canvas recorded last frame.
  ImVec2 screen(float x, float y) {
    // Inverts nothing: it applies origin + point × scale, the same mapping the canvas used when it
    // last drew, so a click computed here lands on that floor point only if no frame since has
    // changed zoom or pan.
    return ImVec2(app.canvas.origin.x + x * app.canvas.scale,
                  app.canvas.origin.y + y * app.canvas.scale);
  }

  // Sets by hand the same fields a click on a room sets (type, room, the kind's key and default
  // unit) and opens the dialog without going through the canvas.
  void open_dialog(SensorType type, std::string room = "room_1") {
    app.add_sensor_type = type;
    app.sensor_room_id = std::move(room);
    app.sensor_type_key = std::string(preview::sensor_type_info(type).key);
    app.sensor_unit_input = std::string(preview::sensor_type_info(type).default_unit);
    app.add_sensor_dialog_open = true;
    frames(2); // a new window settles its place in its second frame
  }

  void configure_home_assistant() {
    app.project.config_mut().home_assistant =
        document::HomeAssistantConfig{"http://ha:8123", "tok"};
  }

  // Searches every configuration floor and returns the first room stored under the key, or null
  // when none has it; the pointer points into the configuration and is valid only until that
  // changes.
  const document::RoomConfig* config_room(const std::string& key) {
    for (const auto& f : app.project.config().floors)
      if (const auto it = f.rooms.find(key); it != f.rooms.end())
        return &it->second;
    return nullptr;
  }

  // Gives the empty string when no status is set, so a comparison never has to test the optional
  // first.
  std::string status_text() { return app.status ? app.status->first : std::string(); }
};

TEST_F(SensorsTest, PaletteArmsAndDisarmsAKindAndShowsTheSelectionLine) {
  frame();
  // The Sensors section starts closed; this click opens it so the palette buttons are drawn in the
  // next frame.
  click("properties/Sensors");
  EXPECT_EQ(item("sensors/temperature").text, "[T] Temperature");
  EXPECT_EQ(item("sensors/custom").text, "[?] Custom");
  EXPECT_FALSE(probe.has("sensors/selected"));

  click("sensors/humidity");
  EXPECT_EQ(app.canvas_settings.placing_sensor_type, SensorType::Humidity);
  frame();
  EXPECT_TRUE(item("sensors/humidity").highlighted);
  EXPECT_EQ(item("sensors/selected").text, "Selected: Humidity - click on a room to add");
  // Pressing a palette button never places: the click lies outside the canvas.
  EXPECT_FALSE(app.add_sensor_dialog_open);

  click("sensors/co2");
  EXPECT_EQ(app.canvas_settings.placing_sensor_type, SensorType::CO2);
  // A second press on the armed kind disarms it rather than re-arming it.
  click("sensors/co2");
  EXPECT_FALSE(app.canvas_settings.placing_sensor_type);
  click("sensors/light");
  frame();
  // Cancel under the selection line disarms whatever kind is armed, here Light.
  click("sensors/Cancel");
  EXPECT_FALSE(app.canvas_settings.placing_sensor_type);
}

// Each palette button fits its label, never below 85 × 26, in as many aligned columns as the
// panel's width holds; opening or closing the section leaves the panel's width alone.
TEST_F(SensorsTest, PaletteFitsThePanelInAsManyColumnsAsItHolds) {
  frame();
  const float canvas_left = app.canvas.origin.x;
  const float pad = ImGui::GetStyle().FramePadding.x;
  // 200 is the panel's first width and fits one column; 420 fits at least three, so both the
  // single-column and the multi-column layouts are checked.
  for (const float panel : {200.0f, 420.0f}) {
    SCOPED_TRACE(panel);
    app.panel_widths.properties = panel;
    frame();
    // The section may still be open from the previous width, and clicking the header again would
    // close it.
    if (!probe.has("sensors/temperature"))
      click("properties/Sensors");
    frames(2);
    EXPECT_EQ(app.panel_widths.properties, panel);
    std::map<float, int> columns; // left edge → buttons
    for (const SensorType type : preview::ALL_SENSOR_TYPES) {
      const auto& button = item("sensors/" + std::string(preview::sensor_type_info(type).key));
      SCOPED_TRACE(button.text);
      EXPECT_GE(button.max_x - button.min_x, 85.0f);
      EXPECT_GE(button.max_x - button.min_x, ImGui::CalcTextSize(button.text.c_str()).x + 2 * pad);
      EXPECT_GE(button.max_y - button.min_y, 26.0f);
      // Every button must end before the panel's right inner padding, so no column spills out.
      EXPECT_LE(button.max_x, panel - ImGui::GetStyle().WindowPadding.x);
      ++columns[button.min_x];
    }
    // One column in the panel's first width, where two do not fit; more when it is dragged wider.
    if (panel == 200.0f)
      EXPECT_EQ(columns.size(), 1u);
    else
      EXPECT_GE(columns.size(), 3u);
    // Row by row in their order, each column lined up.
    const auto& types = preview::ALL_SENSOR_TYPES;
    // Maps a position in ALL_SENSOR_TYPES to its probe id, so buttons are compared in their
    // palette order.
    const auto key = [&](std::size_t i) {
      return "sensors/" + std::string(preview::sensor_type_info(types[i]).key);
    };
    // Laid out row by row, button i sits in column i modulo the column count; with 3 columns,
    // button 4 must share its left edge with button 1.
    for (std::size_t i = 0; i < types.size(); ++i)
      EXPECT_EQ(item(key(i)).min_x, item(key(i % columns.size())).min_x) << key(i);
    // The CO2 label is narrower than the minimum, so its button takes exactly the 85-pixel floor.
    EXPECT_EQ(item("sensors/co2").max_x - item("sensors/co2").min_x, 85.0f);
  }
  app.panel_widths.properties = 200.0f;
  frame();
  click("properties/Sensors"); // closed again
  frames(2);
  EXPECT_FALSE(probe.has("sensors/temperature"));
  EXPECT_EQ(app.panel_widths.properties, 200.0f);
  // The canvas's left edge is unchanged, which shows the panel's width returned to what it was
  // before the section opened.
  EXPECT_EQ(app.canvas.origin.x, canvas_left);
}

TEST(PaletteColumns, AsManyAsFitAndAtLeastOne) {
  const std::vector<float> widths{100, 90, 110, 85, 95};
  const struct {
    float available;
    std::size_t columns;
  } cases[] = {{50, 1}, {207, 1}, {208, 2}, {320, 2}, {321, 3}, {409, 4}, {1000, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(app::palette_columns(widths, c.available, 8.0f), c.columns) << c.available;
}

// The dialogs open at their own widths, whatever their contents would take.
TEST_F(SensorsTest, DialogsKeepTheirWidths) {
  // A name of 200 characters would widen an auto-sized window far past 350, so it shows the width
  // is fixed.
  floor().elements = {rect_element("room_1", std::string(200, 'W'), 0, 0)};
  open_dialog(SensorType::Temperature);
  app.open_ha_config_dialog();
  frames(2);
  const ImGuiWindow* add = ImGui::FindWindowByName("Add Sensor");
  const ImGuiWindow* ha = ImGui::FindWindowByName("Configure Home Assistant");
  ASSERT_TRUE(add && ha);
  EXPECT_EQ(add->Size.x, 350.0f);
  EXPECT_EQ(ha->Size.x, 400.0f);
  // The long heading wraps inside the window.
  const auto& heading = item("add_sensor/heading");
  EXPECT_LE(heading.max_x, add->Pos.x + add->Size.x);
  // More than two line heights means the heading broke onto several lines instead of growing the
  // window.
  EXPECT_GT(heading.max_y - heading.min_y, 2 * ImGui::GetTextLineHeight());
}

TEST_F(SensorsTest, ClickOnARoomOpensTheDialogAndTheCanvasSeesNothing) {
  floor().elements.push_back(rect_element("room_1", "Kitchen", 100, 100, 200, 150));
  frame();
  app.canvas_settings.placing_sensor_type = SensorType::Temperature;
  // Entity text typed earlier survives the dialog opening; only a successful add clears it.
  app.sensor_entity_input = "sensor.kept";
  click_at(screen(150, 150));
  EXPECT_TRUE(app.add_sensor_dialog_open);
  EXPECT_EQ(app.add_sensor_type, SensorType::Temperature);
  EXPECT_EQ(app.sensor_room_id, "room_1");
  // The unit and key come from the kind's own information, here Temperature's default unit "C".
  EXPECT_EQ(app.sensor_unit_input, "C");
  EXPECT_EQ(app.sensor_type_key, "temperature");
  EXPECT_EQ(app.sensor_entity_input, "sensor.kept");
  EXPECT_FALSE(app.canvas_settings.placing_sensor_type);
  // With the select tool a click on the room would have selected it.
  EXPECT_FALSE(app.canvas.selected_id);
  frame();
  EXPECT_EQ(item("add_sensor/heading").text, "Adding Temperature sensor to: Kitchen");
}

TEST_F(SensorsTest, ClickOnEmptyCanvasKeepsTheKindArmedAndReachesTheCanvas) {
  floor().elements.push_back(rect_element("room_1", "Kitchen", 100, 100, 200, 150));
  frame();
  app.canvas_settings.placing_sensor_type = SensorType::Motion;
  app.canvas.selected_id = "room_1";
  // Far outside the room at 100..300 × 100..250, so no element is hit.
  click_at(screen(500, 500));
  EXPECT_FALSE(app.add_sensor_dialog_open);
  EXPECT_EQ(app.canvas_settings.placing_sensor_type, SensorType::Motion);
  EXPECT_FALSE(app.canvas.selected_id); // the canvas took the click: selection cleared
}

TEST_F(SensorsTest, TopmostRotatedAndHiddenElementsReceiveTheSensor) {
  auto below = rect_element("room_1", "Below", 100, 100, 200, 200);
  auto above = rect_element("room_2", "Above", 150, 150, 100, 100);
  above.visible = false;
  auto turned = rect_element("room_3", "Turned", 400, 440, 100, 20);
  // The 100 × 20 rectangle is centred at (450, 450); turned a quarter, it covers x 440..460 and y
  // 400..500, so (450, 490) lies inside it.
  turned.rotation = std::numbers::pi_v<float> / 2; // 20 wide, 100 high about (450, 450)
  floor().elements = {below, above, turned};
  frame();
  struct Case {
    float x, y;
    const char* room;
  } cases[] = {{200, 200, "room_2"}, {120, 120, "room_1"}, {450, 490, "room_3"}};
  for (const auto& c : cases) {
    // Each case resets the dialog and re-arms the kind, because a hit on a room disarms it.
    app.add_sensor_dialog_open = false;
    app.canvas_settings.placing_sensor_type = SensorType::Light;
    click_at(screen(c.x, c.y));
    EXPECT_EQ(app.sensor_room_id, c.room) << c.x << "," << c.y;
  }
  // Inside the unrotated outline only: no hit.
  app.add_sensor_dialog_open = false;
  app.sensor_room_id.reset();
  app.canvas_settings.placing_sensor_type = SensorType::Light;
  // (490, 450) lies in the unrotated outline x 400..500, y 440..460 but outside the turned one, so
  // nothing is hit and the kind stays armed.
  click_at(screen(490, 450));
  EXPECT_FALSE(app.sensor_room_id);
  EXPECT_TRUE(app.canvas_settings.placing_sensor_type);
}

TEST_F(SensorsTest, AddSensorIsEnabledOnlyForAnAcceptedUrl) {
  open_dialog(SensorType::Temperature);
  struct Case {
    const char* url;
    bool enabled;
    bool message;
  } cases[] = {{"", false, false},
               {"ftp://10.0.0.1/t", false, true},
               {"HTTP://10.0.0.1/t", false, true},
               {" http://10.0.0.1/t", false, true},
               {"http://10.0.0.1/t", true, false},
               {"https://sensor.local/t", true, false}};
  for (const auto& c : cases) {
    app.sensor_url_input = c.url;
    frame();
    EXPECT_EQ(item("add_sensor/add").enabled, c.enabled) << c.url;
    EXPECT_EQ(item("add_sensor/test").enabled, c.enabled) << c.url;
    EXPECT_EQ(probe.has("add_sensor/url_error"), c.message) << c.url;
    if (c.message) {
      EXPECT_EQ(item("add_sensor/url_error").text, "URL must start with http:// or https://");
    }
  }
}

TEST_F(SensorsTest, UrlSensorIsStoredWithItsHeadersAndTheRoomFromTheElement) {
  floor().elements.push_back(rect_element("room_1", "Kitchen", 100, 100, 200, 150));
  open_dialog(SensorType::Temperature);
  app.sensor_url_input = "http://10.0.0.1/t";
  app.sensor_headers_input =
      "Accept: application/json\n\nno colon here\n: value only\r\nX-Time: 12:30\r\n";
  app.sensor_entity_input = "sensor.typed";
  frame();
  click("add_sensor/add");
  EXPECT_FALSE(app.add_sensor_dialog_open);
  EXPECT_EQ(status_text(), "Added temperature sensor to room");
  const auto* room = config_room("room_1");
  ASSERT_TRUE(room);
  EXPECT_EQ(room->name, "Kitchen");
  // The room's centre is that of the element: x 100 + 200 / 2 = 200, y 100 + 150 / 2 = 175.
  EXPECT_FLOAT_EQ(room->center_x, 200.0f);
  EXPECT_FLOAT_EQ(room->center_y, 175.0f);
  const auto& sensor = room->sensors.at("temperature");
  EXPECT_EQ(sensor.url, "http://10.0.0.1/t");
  EXPECT_EQ(sensor.unit, "C");
  // In URL mode the typed entity is not stored.
  EXPECT_FALSE(sensor.entity_id);
  EXPECT_EQ(sensor.headers, (std::map<std::string, std::string>{{"Accept", "application/json"},
                                                                {"X-Time", "12:30"}}));
  EXPECT_EQ(app.sensor_entity_input, ""); // a successful add clears it
  // The URL field stays filled after the add, unlike the entity field.
  EXPECT_EQ(app.sensor_url_input, "http://10.0.0.1/t");
}

TEST_F(SensorsTest, EntityModeNeedsAnEntityIdAndStoresNoUrl) {
  floor().elements.push_back(rect_element("room_1", "Kitchen", 100, 100, 200, 150));
  configure_home_assistant();
  app.sensor_use_ha = true;
  // Entity mode is offered only because a Home Assistant record with a URL and token exists.
  open_dialog(SensorType::Humidity);
  app.sensor_url_input = "http://10.0.0.1/h";
  frame();
  EXPECT_FALSE(probe.has("add_sensor/url"));
  EXPECT_FALSE(probe.has("add_sensor/test"));
  // A URL alone does not enable Add in entity mode: the entity id is what is required.
  EXPECT_FALSE(item("add_sensor/add").enabled);
  app.sensor_entity_input = "sensor.kitchen_humidity";
  frame();
  click("add_sensor/add");
  const auto& sensor = config_room("room_1")->sensors.at("humidity");
  EXPECT_EQ(sensor.url, "");
  EXPECT_EQ(sensor.entity_id, "sensor.kitchen_humidity");
  // The entity-mode tick is reset after the add.
  EXPECT_FALSE(app.sensor_use_ha);
}

TEST_F(SensorsTest, TickedBoxWithoutHomeAssistantFallsBackToTheUrl) {
  floor().elements.push_back(rect_element("room_1", "Kitchen", 100, 100, 200, 150));
  app.sensor_use_ha = true;
  // A record with an empty token counts as not configured: the tick box is hidden and the ticked
  // state is ignored, so the URL is stored.
  app.project.config_mut().home_assistant = document::HomeAssistantConfig{"http://ha:8123", ""};
  open_dialog(SensorType::Power);
  EXPECT_FALSE(probe.has("add_sensor/use_ha"));
  app.sensor_url_input = "http://10.0.0.1/p";
  app.sensor_entity_input = "sensor.ignored";
  frame();
  click("add_sensor/add");
  const auto& sensor = config_room("room_1")->sensors.at("power");
  EXPECT_EQ(sensor.url, "http://10.0.0.1/p");
  EXPECT_FALSE(sensor.entity_id);
}

TEST_F(SensorsTest, CustomSensorWithAnEmptyNameIsStoredUnderTheEmptyKey) {
  floor().elements.push_back(rect_element("room_1", "Kitchen", 100, 100, 200, 150));
  open_dialog(SensorType::Custom);
  EXPECT_TRUE(probe.has("add_sensor/name"));
  EXPECT_EQ(app.sensor_unit_input, "");
  app.sensor_type_key.clear();
  app.sensor_url_input = "http://10.0.0.1/c";
  frame();
  click("add_sensor/add");
  // The key is empty, so the status text has two spaces where the key would stand.
  EXPECT_EQ(status_text(), "Added  sensor to room");
  EXPECT_TRUE(config_room("room_1")->sensors.contains(""));
}

TEST_F(SensorsTest, WithoutAConfigurationFloorNothingIsStoredButTheStatusShows) {
  floor().elements.push_back(rect_element("room_1", "Kitchen", 100, 100, 200, 150));
  // No configuration floor now has the current floor's id, so the room has nowhere to be stored,
  // yet the status is set as for a stored sensor.
  app.project.config_mut().floors[0].id = "elsewhere";
  open_dialog(SensorType::Temperature);
  app.sensor_url_input = "http://10.0.0.1/t";
  frame();
  click("add_sensor/add");
  EXPECT_EQ(status_text(), "Added temperature sensor to room");
  for (const auto& f : app.project.config().floors)
    for (const auto& [key, room] : f.rooms)
      EXPECT_TRUE(room.sensors.empty()) << key;
}

TEST_F(SensorsTest, CancelClosesAndKeepsTheTexts) {
  open_dialog(SensorType::Temperature);
  app.sensor_entity_input = "sensor.kept";
  app.sensor_url_input = "http://x";
  frame();
  click("add_sensor/cancel");
  EXPECT_FALSE(app.add_sensor_dialog_open);
  // Cancel clears the chosen kind and room but not the typed texts, and sets no status.
  EXPECT_FALSE(app.add_sensor_type);
  EXPECT_FALSE(app.sensor_room_id);
  EXPECT_EQ(app.sensor_entity_input, "sensor.kept");
  EXPECT_EQ(app.sensor_url_input, "http://x");
  EXPECT_FALSE(app.status);
}

// A connector that refuses every connection and counts the attempts.
class RefusingConnector final : public preview::TcpConnector {
public:
  std::expected<std::unique_ptr<preview::TcpConnection>, std::string>
  connect(const preview::Ipv4Endpoint&, std::chrono::milliseconds) override {
    // Counts before refusing, so the test can tell whether the connector was consulted at all.
    ++attempts;
    return std::unexpected(std::string("Connection refused (os error 111)"));
  }
  int attempts = 0;
};

TEST_F(SensorsTest, TestConnectionShowsTheOutcomeInTheDialog) {
  RefusingConnector tcp;
  app.use_tcp_connector(tcp);
  open_dialog(SensorType::Temperature);
  app.sensor_url_input = "http://sensor.local/t";
  frame();
  click("add_sensor/test");
  frame();
  // A host name is rejected while parsing the address, before any connection: the counter stays at
  // zero.
  EXPECT_EQ(item("add_sensor/test_result").text, "Invalid address: invalid socket address syntax");
  EXPECT_EQ(tcp.attempts, 0);
  // Port 9 on a literal IPv4 address passes parsing, so the connector is asked once and its
  // refusal is reported.
  app.sensor_url_input = "http://127.0.0.1:9/t";
  frame();
  click("add_sensor/test");
  frame();
  EXPECT_EQ(tcp.attempts, 1);
  EXPECT_EQ(item("add_sensor/test_result").text,
            "Connection failed: Connection refused (os error 111)");
  // The button's label returns to its idle text after the attempt.
  EXPECT_EQ(item("add_sensor/test").text, "Test Connection");
}

TEST_F(SensorsTest, SettingsMenuFillsOrEmptiesTheHomeAssistantFields) {
  app.ha_url_input = "left over";
  app.ha_token_input = "left over";
  open_menu("Settings");
  click("menu/Configure Home Assistant...");
  EXPECT_TRUE(app.ha_config_dialog_open);
  // With no stored record, leftover text in the fields is cleared on opening.
  EXPECT_EQ(app.ha_url_input, "");
  EXPECT_EQ(app.ha_token_input, "");
  frame();
  EXPECT_FALSE(item("ha/save").enabled);
  app.ha_token_input = "only a token";
  frame();
  // A token alone leaves Save disabled.
  EXPECT_FALSE(item("ha/save").enabled);

  // Closed by hand so the menu entry opens the dialog afresh and copies the record just
  // configured.
  app.ha_config_dialog_open = false;
  configure_home_assistant();
  open_menu("Settings");
  click("menu/Configure Home Assistant...");
  EXPECT_EQ(app.ha_url_input, "http://ha:8123");
  EXPECT_EQ(app.ha_token_input, "tok");
}

TEST_F(SensorsTest, HomeAssistantSaveClearAndCancel) {
  app.open_ha_config_dialog();
  frames(2);
  app.ha_url_input = " http://ha:8123/ ";
  app.ha_token_input = "secret-token";
  frame();
  click("ha/save");
  EXPECT_FALSE(app.ha_config_dialog_open);
  EXPECT_EQ(app.project.config().home_assistant,
            (document::HomeAssistantConfig{" http://ha:8123/ ", "secret-token"}));
  EXPECT_EQ(status_text(), "Home Assistant configuration saved");

  app.open_ha_config_dialog();
  frames(2);
  app.ha_url_input = "http://edited";
  frame();
  click("ha/cancel");
  EXPECT_FALSE(app.ha_config_dialog_open);
  EXPECT_EQ(app.project.config().home_assistant->url, " http://ha:8123/ ");
  // Cancel leaves the stored record alone but keeps the edited text in the field.
  EXPECT_EQ(app.ha_url_input, "http://edited");

  app.open_ha_config_dialog();
  frames(2);
  click("ha/clear");
  EXPECT_FALSE(app.project.config().home_assistant);
  EXPECT_EQ(app.ha_url_input, "");
  EXPECT_EQ(app.ha_token_input, "");
  EXPECT_EQ(status_text(), "Home Assistant configuration cleared");
  // After the clear no drawn item shows the token, checked over everything the probe recorded in
  // the last frame.
  for (const auto& i : probe.items)
    EXPECT_EQ(i.text.find("secret-token"), std::string::npos) << i.id;
}

TEST_F(SensorsTest, ConfigureHaFromTheAddSensorDialogCopiesTheRecord) {
  configure_home_assistant();
  app.ha_url_input = "stale";
  open_dialog(SensorType::Temperature);
  click("add_sensor/configure_ha");
  EXPECT_TRUE(app.ha_config_dialog_open);
  EXPECT_EQ(app.ha_url_input, "http://ha:8123");
  EXPECT_EQ(app.ha_token_input, "tok");
  // Configuring Home Assistant opens its own dialog on top while Add Sensor stays open.
  EXPECT_TRUE(app.add_sensor_dialog_open);
}

} // namespace
} // namespace plantora::testing
