#pragma once
// A floor as an SVG picture: the archive's floor members and "Export SVG".

#include "document/floor.hpp"

#include <string>

namespace plantora::exporting {

std::string floor_to_svg(const document::Floor& floor);

} // namespace plantora::exporting
