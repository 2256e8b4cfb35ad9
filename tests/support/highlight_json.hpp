#pragma once
// The whole text cut into coloured sections in one pass: what the text box's cache of sections
// must always agree with.

#include "json/highlight.hpp"

#include <string_view>
#include <vector>

namespace plantora::testing {

inline std::vector<json::JsonSection> highlight_json(std::string_view text) {
  std::vector<json::JsonSection> sections;
  json::JsonTokenScanner scanner(text);
  while (auto section = scanner.next())
    sections.push_back(*section);
  return sections;
}

} // namespace plantora::testing
