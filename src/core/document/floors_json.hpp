#pragma once
// The JSON text of a project's floors ("floors.json" of the project archive).

#include "document/floor.hpp"
#include "util/text_sink.hpp"
#include "json/error.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace plantora::document {

// Pretty-printed; every key written, absent optional values as null, non-finite floats as null.
std::string floors_to_json(const std::vector<Floor>& floors);
// The same text handed to `sink` in pieces; false when the sink stopped it.
bool write_floors_json(const std::vector<Floor>& floors, const util::TextSink& sink);

// The whole text must be one array of floors; records may also be given in array form.
std::expected<std::vector<Floor>, json::Error> parse_floors_json(std::string_view text);

} // namespace plantora::document
