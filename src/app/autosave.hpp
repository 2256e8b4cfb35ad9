#pragma once
// Auto-save: a change count of the project, moved whenever a frame notices a change, and the
// timing of the write that follows the first noticed change.

#include "document/project.hpp"
#include "util/clock.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

namespace plantora::app {

inline constexpr std::chrono::seconds AUTOSAVE_DELAY{30};

// Whether a step armed at `dirty_since` saves at `now`.
bool autosave_is_due(util::Instant dirty_since, util::Instant now);

// Steps 3 and 4 of the check with this frame's change count: remembers a new count, arms on the
// first difference and answers whether the save is due; a due save disarms.
bool autosave_due(std::uint64_t generation, util::Instant now, std::uint64_t& last_generation,
                  std::optional<util::Instant>& dirty_since);

} // namespace plantora::app
