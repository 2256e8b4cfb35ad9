// Feeds arbitrary bytes to every JSON reader; whatever reads must write a text that reads back.
#include "document/config.hpp"
#include "document/floors_json.hpp"
#include "json/value.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace plantora;

  // A failed parse may report a column at most one past the text's end; a column beyond that
  // aborts.
  if (const auto value = json::parse(text); !value && value.error().column > size)
    std::abort();

  // Whatever reads must write a text that reads back and writes to the same bytes, so the written
  // form is stable after one pass.
  if (const auto floors = document::parse_floors_json(text)) {
    const std::string written = document::floors_to_json(*floors);
    const auto again = document::parse_floors_json(written);
    if (!again || document::floors_to_json(*again) != written)
      std::abort();
  }

  // The pretty text must read back to a config equal to the first one.
  if (const auto config = document::FloorPlanConfig::from_json(text)) {
    const auto again = document::FloorPlanConfig::from_json(*config->to_json_pretty());
    if (!again || !(*again == *config))
      std::abort();
  }
  return 0;
}
