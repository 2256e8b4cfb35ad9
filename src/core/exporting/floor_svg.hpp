#pragma once
// A floor as an SVG picture: the archive's floor members and "Export SVG".

#include "document/floor.hpp"
#include "util/text_sink.hpp"

#include <string>

namespace plantora::exporting {

std::string floor_to_svg(const document::Floor& floor);
// The same text handed to `sink` in pieces; false when the sink stopped it.
bool write_floor_svg(const document::Floor& floor, const util::TextSink& sink);

} // namespace plantora::exporting
