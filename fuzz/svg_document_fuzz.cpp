// Whole documents through the reader and the import: nothing stored may be non-finite.
#include "importing/svg_import.hpp"
#include "importing/svg_reader.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool finite(plantora::drawing::Point2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plantora;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Small limits keep each run short; the defaults are only larger numbers.
  importing::SvgReadLimits limits;
  limits.max_nodes = 20'000;
  limits.max_points = 200'000;
  (void)importing::read_svg(text, limits);
  (void)importing::svg_document_size(text);

  util::SequenceUuidSource uuids;
  const auto r = importing::import_svg_bytes(text, document::Floor("g", "G"), uuids, limits);
  if (!r) {
    return 0;
  }
  if (!std::isfinite(r->viewbox_width) || !(r->viewbox_width > 0.0f) ||
      !std::isfinite(r->viewbox_height) || !(r->viewbox_height > 0.0f)) {
    std::abort();
  }
  for (const drawing::Element& e : r->elements) {
    const auto box = e.shape.bounding_box();
    if (!finite(box.min) || !finite(box.max) || !std::isfinite(e.style.stroke_width)) {
      std::abort();
    }
  }
  return 0;
}
