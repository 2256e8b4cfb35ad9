/*
 * Formats a reading error as its message, line and column.
 */
#include "json/error.hpp"

namespace plantora::json {

std::string Error::to_string() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

} // namespace plantora::json
