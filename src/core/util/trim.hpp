#pragma once
// Cutting a set of characters off both ends of a text; each reader names its own white space.

#include <string_view>

namespace plantora::util {

inline constexpr std::string_view ASCII_SPACE = " \t\n\r\f\v";

inline std::string_view trim(std::string_view s, std::string_view chars = ASCII_SPACE) {
  const auto first = s.find_first_not_of(chars);
  if (first == std::string_view::npos)
    return {};
  return s.substr(first, s.find_last_not_of(chars) - first + 1);
}

} // namespace plantora::util
