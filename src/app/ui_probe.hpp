#pragma once
// Lets headless tests find what a frame drew: named items record their rectangle, text and
// state into an installed probe. Without one, recording is a null check.

#include <string>
#include <string_view>
#include <vector>

namespace plantora::app {

struct ProbedItem {
  std::string id;
  std::string text;
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool enabled = true;
  bool highlighted = false;
  float center_x() const { return (min_x + max_x) / 2; }
  float center_y() const { return (min_y + max_y) / 2; }
};

class UiProbe {
public:
  std::vector<ProbedItem> items;
  // The latest record with this id, or null.
  const ProbedItem* find(std::string_view id) const;
  bool has(std::string_view id) const { return find(id) != nullptr; }
  std::vector<std::string> texts_with_prefix(std::string_view prefix) const;
};

// Installs (or with null removes) the probe of the current thread.
void set_ui_probe(UiProbe* probe);
bool ui_probe_active();

// Records the last ImGui item under `id`.
void probe_item(std::string_view id, std::string_view text = {}, bool enabled = true,
                bool highlighted = false);

// Records a rectangle drawn by hand.
void probe_rect(std::string_view id, std::string_view text, float min_x, float min_y, float max_x,
                float max_y, bool enabled = true, bool highlighted = false);

} // namespace plantora::app
