#include "document/config_text.hpp"

#include "document/config_writer.hpp"

#include <bit>

namespace plantora::document {

namespace {

// Bit for bit: -0.0 and 0.0 are written differently, and a NaN stays the same NaN.
bool same_room(const RoomConfig& a, const RoomConfig& b) {
  return std::bit_cast<std::uint32_t>(a.center_x) == std::bit_cast<std::uint32_t>(b.center_x) &&
         std::bit_cast<std::uint32_t>(a.center_y) == std::bit_cast<std::uint32_t>(b.center_y) &&
         a.name == b.name && a.sensors == b.sensors;
}

// The room as a member of its floor's "rooms": line break, indent, key, value; no comma.
std::string room_piece(json::Writer& w, const std::string& key, const RoomConfig& room) {
  w.start_nested(4);
  w.key(key);
  write_room_config(w, room);
  return w.take();
}

} // namespace

std::string ConfigTextCache::filtered(std::string piece) const {
  return form_.piece_filter != nullptr ? form_.piece_filter(std::move(piece)) : piece;
}

bool ConfigTextCache::refresh_floor(Floor& cached, const FloorConfig& floor) {
  json::Writer w;
  bool changed = false;
  if (cached.head.empty() || cached.id != floor.id || cached.name != floor.name ||
      cached.svg_path != floor.svg_path) {
    cached.id = floor.id;
    cached.name = floor.name;
    cached.svg_path = floor.svg_path;
    w.start_nested(2);
    write_floor_config_head(w, floor);
    cached.head = filtered(w.take());
    changed = true;
  }

  // The usual case: the same keys in the same order, a few rooms moved or renamed.
  std::size_t i = 0;
  auto it = floor.rooms.begin();
  if (cached.rooms.size() == floor.rooms.size()) {
    for (; it != floor.rooms.end() && cached.rooms[i].key == it->first; ++it, ++i) {
      Room& r = cached.rooms[i];
      if (!same_room(r.room, it->second)) {
        r.room = it->second;
        r.piece = filtered(room_piece(w, it->first, it->second));
        changed = true;
      }
    }
    if (it == floor.rooms.end())
      return changed;
  }

  // Rooms were added or removed: merge the kept pieces, both lists being in key order.
  std::vector<Room> next;
  next.reserve(floor.rooms.size());
  for (std::size_t k = 0; k < i; ++k)
    next.push_back(std::move(cached.rooms[k]));
  auto old = cached.rooms.begin() + static_cast<std::ptrdiff_t>(i);
  for (; it != floor.rooms.end(); ++it) {
    while (old != cached.rooms.end() && old->key < it->first)
      ++old;
    if (old != cached.rooms.end() && old->key == it->first) {
      if (!same_room(old->room, it->second)) {
        old->room = it->second;
        old->piece = filtered(room_piece(w, it->first, it->second));
      }
      next.push_back(std::move(*old));
      ++old;
    } else {
      next.push_back({it->first, it->second, filtered(room_piece(w, it->first, it->second))});
    }
  }
  cached.rooms = std::move(next);
  return true;
}

const std::string& ConfigTextCache::text(const FloorPlanConfig& config) {
  bool changed = !built_;
  json::Writer w;
  if (!built_ || poll_interval_ != config.poll_interval) {
    poll_interval_ = config.poll_interval;
    w.begin_object();
    w.key("poll_interval");
    w.unsigned_int(config.poll_interval);
    w.key("floors");
    head_ = w.take();
    changed = true;
  }
  if (floors_.size() != config.floors.size()) {
    floors_.resize(config.floors.size());
    changed = true;
  }
  for (std::size_t i = 0; i < config.floors.size(); ++i)
    changed |= refresh_floor(floors_[i], config.floors[i]);

  std::optional<HomeAssistantConfig> ha = config.home_assistant;
  if (ha && !ha->token.empty() && !form_.token_mask.empty())
    ha->token = std::string(form_.token_mask);
  if (!built_ || ha != home_assistant_) {
    home_assistant_ = std::move(ha);
    tail_.clear();
    if (home_assistant_) {
      w.start_nested(1);
      w.key("home_assistant");
      write_home_assistant_config(w, *home_assistant_);
      tail_ = "," + filtered(w.take());
    }
    tail_ += "\n}";
    changed = true;
  }
  built_ = true;
  if (!changed)
    return text_;

  ++revision_;
  text_.clear();
  text_ += head_;
  if (floors_.empty()) {
    text_ += "[]";
  } else {
    text_ += '[';
    for (std::size_t i = 0; i < floors_.size(); ++i) {
      if (i > 0)
        text_ += ',';
      const Floor& f = floors_[i];
      text_ += f.head;
      if (f.rooms.empty()) {
        text_ += "{}";
      } else {
        text_ += '{';
        for (std::size_t k = 0; k < f.rooms.size(); ++k) {
          if (k > 0)
            text_ += ',';
          text_ += f.rooms[k].piece;
        }
        text_ += "\n      }";
      }
      text_ += "\n    }";
    }
    text_ += "\n  ]";
  }
  text_ += tail_;
  return text_;
}

} // namespace plantora::document
