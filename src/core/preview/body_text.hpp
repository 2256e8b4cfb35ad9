#pragma once
// A response body as UTF-8 text: the charset of its Content-Type (labels as browsers read them),
// a leading byte-order mark first, UTF-8 when neither says otherwise; malformed bytes become
// U+FFFD.

#include <string>
#include <string_view>

namespace plantora::preview {

std::string decode_body_text(std::string_view bytes, std::string_view content_type);

// The encoding a charset label names ("utf-8", "windows-1252", …), or empty for an unknown label.
std::string_view encoding_for_label(std::string_view label);

// The "charset" parameter of a Content-Type value, unquoted; empty when there is none.
std::string charset_of(std::string_view content_type);

} // namespace plantora::preview
