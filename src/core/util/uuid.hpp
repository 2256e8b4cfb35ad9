#pragma once
// Random version-4 UUIDs as a port, so tests get predictable ids.

#include <cstdint>
#include <string>

namespace plantora::util {

class UuidSource {
public:
  virtual ~UuidSource() = default;
  // Hyphenated lower-case text, e.g. "3f2b8c1e-9d4a-4e2f-8b6c-0a1d2e3f4a5b".
  virtual std::string new_v4() = 0;
};

// From the system's random source.
class SystemUuidSource final : public UuidSource {
public:
  std::string new_v4() override;
};

// Well-formed v4 texts numbered from 1: "00000000-0000-4000-8000-000000000001", then ...02.
class SequenceUuidSource final : public UuidSource {
public:
  std::string new_v4() override;
  std::uint64_t issued() const { return next_ - 1; }

private:
  std::uint64_t next_ = 1;
};

} // namespace plantora::util
