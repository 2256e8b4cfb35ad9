#pragma once
// Learning whether part of the document changed, without the cost of a keyed hash: a quick
// 64-bit fingerprint of the same values, compared with the one remembered. The values are never
// stored or shown, so only whether they changed matters.

#include "document/config.hpp"
#include "document/floor.hpp"
#include "document/project.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace plantora::document {

// A streaming 64-bit fingerprint, a word at a time; texts carry their length, so a sequence of
// texts and numbers has one reading.
class Fingerprint {
public:
  void add(std::uint64_t w) { h_ = mix(h_ ^ w, 0x9E3779B97F4A7C15ull); }
  void add(std::string_view s) {
    const char* p = s.data();
    std::size_t n = s.size();
    add(static_cast<std::uint64_t>(n) | 0xA5ull << 56);
    for (; n >= 16; p += 16, n -= 16)
      h_ = mix(h_ ^ load(p), load(p + 8) ^ 0xE7037ED1A0B428DBull);
    if (n >= 8) {
      h_ = mix(h_ ^ load(p), load(p + n - 8) ^ 0x8EBC6AF09C88C6E3ull);
    } else if (n > 0) {
      std::uint64_t w = 0;
      std::memcpy(&w, p, n);
      add(w);
    }
  }
  std::uint64_t value() const { return h_; }

private:
  static std::uint64_t load(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  static std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
  }
  std::uint64_t h_ = 0x243F6A8885A308D3ull;
};

// The values of the configuration panel's canvas hash: per floor its id and element count, per
// element its id, its name and its centre in whole tenths toward zero. It differs exactly when
// that hash differs.
std::uint64_t canvas_fingerprint(const std::vector<Floor>& floors);

// The middle of `min` and `max` in tenths of a unit toward zero, saturating; NaN counts as 0.
std::int32_t centre_tenths(float min, float max);

// Whether a fingerprint differs from the one remembered; none is remembered at first.
class ChangeDetector {
public:
  bool differs(std::uint64_t fingerprint) const { return !last_ || *last_ != fingerprint; }
  // Remembers `fingerprint`; true when it differs from the one before.
  bool update(std::uint64_t fingerprint) {
    const bool changed = differs(fingerprint);
    last_ = fingerprint;
    return changed;
  }
  void forget() { last_.reset(); }

private:
  std::optional<std::uint64_t> last_;
};

// What the auto-save step watches: the whole configuration, and per floor its id, its name and
// each element's id and shape. Call `changed` once per frame.
class ProjectChangeDetector {
public:
  // True when any of those values differs from the last call (and at the first call). Unless
  // `settle`, a change of the floors answers at once and the configuration is looked at again
  // only by the next call, which then counts it as changed.
  bool changed(const Project& project, bool settle = true);

private:
  ChangeDetector config_;
  ChangeDetector floors_;
  // The project's revision when both were last looked at; while it stays, nothing changed.
  std::optional<std::uint64_t> revision_;
  // Where the rooms' map entries were at the last walk, in walk order: asked for ahead of the
  // walk, which otherwise waits for each entry in turn. Stale addresses only cost the hint.
  std::vector<const void*> room_entries_;
};

// The fingerprint of the floors' ids, names and each element's id and shape.
std::uint64_t shapes_fingerprint(const std::vector<Floor>& floors);

// The fingerprint of every value of the floors that a project file holds: each floor's id, name,
// view box, background and layers, and every field of every element.
std::uint64_t floors_fingerprint(const std::vector<Floor>& floors);

// The fingerprint of every value of the configuration, the access token included. With
// `entries`, the map entries listed there are prefetched ahead of the walk, and the list is
// replaced by the entries this walk met.
std::uint64_t config_fingerprint(const FloorPlanConfig& config,
                                 std::vector<const void*>* entries = nullptr);

} // namespace plantora::document
