// Path data and points lists: whatever is read keeps one point list in step with its segments.
#include "importing/svg_path_data.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plantora::importing;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  PathBuilder builder(4096);
  parse_path_data(text, builder);
  const PathData d = builder.finish();
  std::size_t points = 0;
  for (const SegmentKind k : d.kinds) {
    points += static_cast<std::size_t>(segment_points(k));
  }
  if (points != d.points.size() || points > 4096 ||
      (!d.kinds.empty() && d.kinds.front() != SegmentKind::MoveTo)) {
    std::abort();
  }
  return 0;
}
