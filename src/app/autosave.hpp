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

// Given this frame's change count: a count that differs from the one remembered is remembered
// and, unless the save is armed already, arms it from `now`; answers whether the armed save is
// due, and a due save disarms.
bool autosave_due(std::uint64_t generation, util::Instant now, std::uint64_t& last_generation,
                  std::optional<util::Instant>& dirty_since);

} // namespace plantora::app
