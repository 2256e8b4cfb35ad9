#pragma once
// The configuration text as the panel shows it: the access token masked, and only characters
// the text box can hold.

#include "document/config.hpp"
#include "document/config_text.hpp"
#include "document/project.hpp"
#include "document/room_sync.hpp"

#include <string>
#include <string_view>

namespace plantora::ui::json_editor {

inline constexpr std::string_view TOKEN_MASK = "********";

// `text` is `config` as written; a set token is replaced by the mask.
std::string mask_token(std::string text, const document::FloorPlanConfig& config);
// A token read as exactly the mask stands for the token stored before.
void keep_masked_token(document::FloorPlanConfig& read, const document::FloorPlanConfig& stored);
// Characters beyond U+FFFF become JSON escape pairs and broken UTF-8 becomes U+FFFD: the text
// box holds 16-bit characters and would otherwise rewrite them on its own.
std::string editor_safe_text(std::string text);
// `Project::get_config_json` prepared for the panel, through a cache of its pieces: what follows
// the canvas in every frame.
document::ConfigTextForm panel_text_form();
// The rooms follow the floors through `rooms` first; the patch leads from the cache's text
// before to the new one.
const document::TextPatch& panel_config_patch(document::Project& project, document::RoomSync& rooms,
                                              document::ConfigTextCache& cache);

} // namespace plantora::ui::json_editor
