#pragma once
// The configuration panel's canvas hash computed in full: SipHash-1-3 over every floor's id and
// element count and every element's id, name and centre in tenths. `document::canvas_fingerprint`
// must change exactly when this hash does.

#include "document/floor.hpp"

#include <cstdint>
#include <vector>

namespace plantora::testing {

std::uint64_t compute_canvas_hash(const std::vector<document::Floor>& floors);

} // namespace plantora::testing
