#pragma once
// The background helper's work, in a process of its own that the program can end at any time: it
// limits itself, reads a picture's path from `in` to its end, loads the picture with the real
// renderer and codecs, and writes the answer to `out` (see background_wire.hpp).

#include "platform/helper_limits.hpp"

namespace plantora::platform {

// The helper's exit code: helper_out_of_memory_exit, with no answer, once `memory_ran_out`
// says an allocation failed during the load.
int run_background_helper(int in, int out, const HelperLimits& limits, bool (*memory_ran_out)());

} // namespace plantora::platform
