#pragma once
// data: URLs as the renderer finds and reads them: in an href, stripped as URL parsing strips
// it; in style text, after CSS escapes are undone; and their bytes as URL processing gives them.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plantora::imaging {

// The URL an href names, without what URL parsing drops (leading and trailing controls and
// spaces, every tab and line break); none unless its scheme is data.
std::optional<std::string> data_url_of_href(std::string_view value);

// Calls `found` with every data: URL in `text` read as CSS: escapes undone, a "data:" that
// follows "(" or a quote and runs to its closing one. Stops at the first error `found` gives.
std::expected<void, std::string> for_each_css_data_url(
    std::string_view text,
    const std::function<std::expected<void, std::string>(std::string_view)>& found);

// The bytes a data: URL carries: its fragment dropped, percent-decoded, then base64-decoded
// when its header ends in ";base64". None without a "," or with broken base64.
std::optional<std::string> data_url_payload(std::string_view url);

} // namespace plantora::imaging
