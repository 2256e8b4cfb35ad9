#pragma once
// The "Live Preview" window: the current floor with a box of readings per room, a tool row that
// fetches by hand, switches auto-refresh and sets the interval. Fetches run on the worker.

#include "util/clock.hpp"

#include <cstdint>

namespace plantora::app {

// Whole seconds from `last` to `now`; 0 when the clock reads earlier than `last`.
std::uint64_t whole_seconds_since(util::Instant last, util::Instant now);

} // namespace plantora::app
