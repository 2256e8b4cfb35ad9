#pragma once
// Where a long text goes piece by piece as it is written, so it never has to be held whole.

#include <cstddef>
#include <functional>
#include <string_view>

namespace plantora::util {

// Takes the next piece of a text; false asks the writer to stop, since nothing more is wanted
// (the file could not be written, or the archive passed its limit).
using TextSink = std::function<bool(std::string_view piece)>;

// How much a streaming writer gathers before it hands a piece on.
inline constexpr std::size_t text_piece_bytes = std::size_t{1} << 20;

} // namespace plantora::util
