#include "util/uuid.hpp"

#include <cstdio>
#include <uuid/uuid.h>

namespace plantora::util {

std::string SystemUuidSource::new_v4() {
  uuid_t raw;
  uuid_generate_random(raw);
  char text[37];
  uuid_unparse_lower(raw, text);
  return std::string(text, 36);
}

std::string SequenceUuidSource::new_v4() {
  const std::uint64_t n = next_++;
  // The last group holds 48 bits; the counter never gets near that in a test.
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012llx",
                static_cast<unsigned long long>(n & 0xFFFFFFFFFFFFull));
  return std::string(text, 36);
}

} // namespace plantora::util
