#pragma once
// The auto-save change hash computed in full: SipHash-1-3 (zero keys) over the configuration, then
// every floor's id and name and every element's id and shape. Style, rotation, lock, layer, group,
// view box and background do not enter it. `document::ProjectChangeDetector` must answer
// "changed" exactly when this hash changes.

#include "document/project.hpp"

#include <cstdint>

namespace plantora::testing {

std::uint64_t autosave_hash(const document::Project& project);

} // namespace plantora::testing
