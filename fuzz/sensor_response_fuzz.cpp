// Arbitrary bodies in every charset we name and both modes: a reading holds a value or an error.
#include "preview/body_text.hpp"
#include "preview/sensor_response.hpp"
#include "util/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plantora;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static constexpr std::string_view TYPES[] = {"", "text/plain; charset=latin1",
                                               "text/plain; charset=utf-16be",
                                               "text/plain; charset=shift_jis"};
  // The first byte chooses the charset, 0 to 3 by data[0] % 4, and empty input takes the empty
  // content type.
  const std::string_view type = size ? TYPES[data[0] % 4] : TYPES[0];
  // Whatever the charset, the decoded text must be valid UTF-8.
  const std::string text = preview::decode_body_text(bytes, type);
  if (!util::is_valid_utf8(text))
    std::abort();
  // Each text is parsed in both modes.
  for (const bool ha : {false, true}) {
    const preview::SensorValue v = preview::parse_sensor_response(text, "temperature", "C", ha);
    // Exactly one of value and error must be set; both or neither aborts.
    if (v.value.has_value() == v.error.has_value())
      std::abort();
  }
  return 0;
}
