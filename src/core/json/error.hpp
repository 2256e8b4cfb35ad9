#pragma once

#include <cstddef>
#include <string>

namespace plantora::json {

// A reading error: the message and where reading stopped (line from 1, column in bytes from 1).
struct Error {
  std::string message;
  std::size_t line = 1;
  std::size_t column = 0;

  // "{message} at line {line} column {column}"
  std::string to_string() const;
  bool operator==(const Error&) const = default;
};

} // namespace plantora::json
