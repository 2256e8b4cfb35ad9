#pragma once

#include <string>

namespace plantora::ui {

// A random version-4 UUID in hyphenated lower-case text.
std::string new_uuid();

} // namespace plantora::ui
