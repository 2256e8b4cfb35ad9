/*
 * Holds a floor's elements and layers and hands out room ids. An element shows when both it and
 * its layer are visible. New room ids continue after the largest number in any element id of the
 * form "room_" + digits, and past 64 bits they go on counting in decimal text.
 */
#include "document/floor.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace plantora::document {

namespace {

constexpr std::string_view kRoomPrefix = "room_";

bool all_digits(std::string_view s) {
  if (s.empty()) {
    return false;
  }
  for (char c : s) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// The number of an id of the form "room_" + digits or "room_+" + digits, when it fits 64 bits.
std::optional<std::uint64_t> room_number(std::string_view id) {
  // Takes "room_42", "room_+42" and "room_007" (as 7); rejects "room_", "room_4a" and "room_-4".
  if (!id.starts_with(kRoomPrefix)) {
    return std::nullopt;
  }
  std::string_view rest = id.substr(kRoomPrefix.size());
  if (rest.starts_with('+')) {
    rest.remove_prefix(1);
  }
  if (!all_digits(rest)) {
    return std::nullopt;
  }
  std::uint64_t n = 0;
  const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  // A number above 18446744073709551615 is out of range, so that id does not count.
  if (ec != std::errc{} || ptr != rest.data() + rest.size()) {
    return std::nullopt;
  }
  return n;
}

// Adds one to a plain decimal number held as text.
void increment_decimal(std::string& digits) {
  // Carries through trailing nines: "199" becomes "200", and "99" gains a leading one to become
  // "100".
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

} // namespace

Floor::Floor(std::string id_, std::string name_) : id(std::move(id_)), name(std::move(name_)) {
  layers.push_back(drawing::Layer{0, "Layer 0", true, false});
}

void Floor::add_element(drawing::Element element) {
  elements.push_back(std::move(element));
}

std::vector<const drawing::Element*> Floor::visible_elements() const {
  std::vector<std::uint64_t> shown_layers;
  for (const drawing::Layer& layer : layers) {
    if (layer.visible) {
      shown_layers.push_back(layer.id);
    }
  }
  std::vector<const drawing::Element*> out;
  // An element whose `layer_id` matches no visible layer, or no layer at all, is left out; the
  // drawing order is kept.
  for (const drawing::Element& e : elements) {
    if (!e.visible) {
      continue;
    }
    for (std::uint64_t layer_id : shown_layers) {
      if (layer_id == e.layer_id) {
        out.push_back(&e);
        break;
      }
    }
  }
  return out;
}

std::string Floor::next_room_id() const {
  return std::move(next_room_ids(1).front());
}

std::vector<std::string> Floor::next_room_ids(std::size_t count) const {
  std::optional<std::uint64_t> largest;
  for (const drawing::Element& e : elements) {
    // Any element counts: with "room_3" and "room_+9" the next ids are "room_10" and "room_11".
    if (const auto n = room_number(e.id); n && (!largest || *n > *largest)) {
      largest = n;
    }
  }
  std::vector<std::string> ids;
  ids.reserve(count);
  // Beyond 64 bits ids no longer count, so a plain "+1" would hand out the same id again: count
  // on in decimal text until the id is free on this floor.
  std::unordered_set<std::string> taken;
  std::string digits;
  while (ids.size() < count) {
    // Each new number is above every number found, so no check against the floor is needed.
    if (!largest || *largest < std::numeric_limits<std::uint64_t>::max()) {
      largest = largest ? *largest + 1 : 1;
      ids.push_back(std::string(kRoomPrefix) + std::to_string(*largest));
      continue;
    }
    // Built once, on the first id past the limit: after 18446744073709551615 comes
    // "room_18446744073709551616", unless an element already has that id.
    if (digits.empty()) {
      for (const drawing::Element& e : elements) {
        taken.insert(e.id);
      }
      digits = std::to_string(*largest);
    }
    std::string candidate;
    do {
      increment_decimal(digits);
      candidate = std::string(kRoomPrefix) + digits;
    } while (taken.contains(candidate));
    taken.insert(candidate);
    ids.push_back(std::move(candidate));
  }
  return ids;
}

} // namespace plantora::document
