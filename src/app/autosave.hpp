#pragma once
// Auto-save: a change hash of the project taken every frame, and the timing of the write that
// follows the first noticed change.

#include "document/project.hpp"
#include "util/clock.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

namespace plantora::app {

inline constexpr std::chrono::seconds AUTOSAVE_DELAY{30};

// SipHash-1-3 (zero keys) over the configuration, then every floor's id and name and every
// element's id and shape. Style, rotation, lock, layer, group, view box and background do not
// enter it. The frame step asks `document::ProjectChangeDetector` instead, which changes exactly
// when this hash does and costs less; the hash stays as the reference the tests compare with.
std::uint64_t autosave_hash(const document::Project& project);

// Whether a step armed at `dirty_since` saves at `now`.
bool autosave_is_due(util::Instant dirty_since, util::Instant now);

// Steps 3 and 4 of the check with this frame's hash: remembers a new hash, arms on the first
// difference and answers whether the save is due; a due save disarms.
bool autosave_due(std::uint64_t hash, util::Instant now, std::uint64_t& last_hash,
                  std::optional<util::Instant>& dirty_since);

} // namespace plantora::app
