/*
 * Accepts a name only if it is non-empty and every byte is a letter, a digit or one of the listed
 * token symbols.
 */
#include "preview/header_name.hpp"

#include <algorithm>

namespace plantora::preview {

bool is_http_header_name(std::string_view name) {
  static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           extra.find(c) != std::string_view::npos;
  });
}

} // namespace plantora::preview
