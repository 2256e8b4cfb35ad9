#pragma once
// Ear-clipping triangulation of one simple outline without holes.

#include <cstdint>
#include <span>
#include <vector>

namespace plantora::drawing {

// `xy` holds the outline as x, y pairs, in either winding. Returns index triples into the points.
// Terminates on any input: points that are not finite, repeated points and collinear runs are
// skipped, a self-intersecting outline gets whatever triangles can be cut from it, and the work is
// bounded so a huge outline cannot stall the caller. Callers draw the outline themselves.
std::vector<std::uint32_t> triangulate(std::span<const float> xy);
// The same into `out` (cleared first), reusing its storage.
void triangulate(std::span<const float> xy, std::vector<std::uint32_t>& out);

} // namespace plantora::drawing
