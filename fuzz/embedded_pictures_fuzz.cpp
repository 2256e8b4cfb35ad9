// Feeds arbitrary bytes to the embedded-picture check as an SVG background: whatever their
// encoding, compression or entities, it ends with a verdict, and a refusal says why.
#include "imaging/embedded_pictures.hpp"
#include "imaging/test_imaging.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto checked =
      plantora::imaging::check_embedded_pictures(bytes, plantora::imaging::test_embedded_svg_size);
  if (!checked && checked.error().empty())
    std::abort();
  return 0;
}
