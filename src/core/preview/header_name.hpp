#pragma once
// Which header names a request may carry: HTTP tokens only. Anything else could also read to an
// HTTP library as one of its own instructions ("Accept:" as a name makes curl leave out its own
// Accept header) or split one header into two ("X Y").

#include <string_view>

namespace plantora::preview {

bool is_http_header_name(std::string_view name);

// The error of a request refused for a header name.
inline constexpr std::string_view invalid_header_name = "invalid HTTP header name";

} // namespace plantora::preview
