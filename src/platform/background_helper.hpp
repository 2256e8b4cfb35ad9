#pragma once
// The background helper's work, in a process of its own that the program can end at any time: it
// reads a picture's path from `in` to its end, loads the picture with the real renderer and
// codecs, and writes the answer to `out` (see background_wire.hpp).

namespace plantora::platform {

// The helper's exit code.
int run_background_helper(int in, int out);

} // namespace plantora::platform
