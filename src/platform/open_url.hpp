#pragma once

#include <string_view>

namespace plantora::platform {

// Hands an address (a mailto: or web link) to the desktop's default handler. The address goes to
// the handler as one argument; no shell sees it.
void open_with_default_handler(std::string_view url);

} // namespace plantora::platform
