#pragma once
// The configuration panel's text written whole: what the panel's cache of pieces must always
// agree with.

#include "document/project.hpp"
#include "ui/json_editor/panel_text.hpp"

#include <string>

namespace plantora::testing {

inline std::string panel_config_text(document::Project& project) {
  return ui::json_editor::editor_safe_text(
      ui::json_editor::mask_token(project.get_config_json(), project.config()));
}

} // namespace plantora::testing
