// Transform lists, view boxes, lengths and colours: any text reads or is refused.
#include "importing/svg_color.hpp"
#include "importing/svg_number.hpp"
#include "importing/svg_reader.hpp"
#include "importing/svg_transform.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Most results are discarded; those parsers only have to return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plantora::importing;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parse_transform(text);
  (void)parse_length(text);
  (void)parse_number(text);
  // Alpha must lie in [0, 1]; the check is negated so that a NaN alpha aborts too.
  if (const auto c = parse_color(text); c && !(c->alpha >= 0.0 && c->alpha <= 1.0)) {
    std::abort();
  }
  if (const auto box = parse_view_box(text)) {
    // Width and height must be positive; the negated form also catches NaN.
    if (!(box->width > 0.0) || !(box->height > 0.0)) {
      std::abort();
    }
    (void)view_box_transform(*box, text, 100.0, 50.0);
  }
  return 0;
}
