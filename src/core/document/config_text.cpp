/*
 * Keeps the configuration's JSON as cached pieces: a head up to "floors", then for each floor a
 * head and one piece per room, then a tail holding `home_assistant`. `update` compares the
 * configuration with the cache and rewrites only the changed pieces. It records byte edits against
 * the previous text, or marks the patch whole when a head, the tail, the floor count or a floor's
 * room keys changed. `PieceSums` keeps prefix sums of room piece lengths, so an edit's offset is
 * found without walking every room.
 */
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
  // Depth 4 is a room's depth inside plan, floors, floor and rooms, which keeps the joined pieces
  // equal to the full writer's text.
  w.start_nested(4);
  w.key(key);
  write_room_config(w, room);
  return w.take();
}

// What closes a floor's rooms and the floor itself, and the list of floors.
constexpr std::string_view ROOMS_END = "\n      }";
constexpr std::string_view FLOOR_END = "\n    }";
constexpr std::string_view FLOORS_END = "\n  ]";

} // namespace

void ConfigTextCache::PieceSums::build(const std::vector<Room>& rooms) {
  const std::size_t n = rooms.size();
  // Fenwick tree: each room weighs its piece plus one byte, either the "{" before the first piece
  // or the comma before each later one.
  tree_.assign(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i)
    tree_[i + 1] = rooms[i].piece.size() + 1;
  for (std::size_t i = 1; i <= n; ++i) {
    // `i & (~i + 1)` is the lowest set bit of i, and adding it gives the parent node. With four
    // rooms of weights a, b, c, d, `tree_` ends as [0, a, a+b, c, a+b+c+d].
    const std::size_t up = i + (i & (~i + 1));
    if (up <= n)
      tree_[up] += tree_[i];
  }
}

void ConfigTextCache::PieceSums::add(std::size_t index, std::ptrdiff_t delta) {
  for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1))
    tree_[i] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(tree_[i]) + delta);
}

std::size_t ConfigTextCache::PieceSums::before(std::size_t index) const {
  std::size_t sum = 0;
  // Strips the lowest set bit at each step: before(3) = tree_[3] + tree_[2] = c + (a+b).
  for (std::size_t i = index; i > 0; i -= i & (~i + 1))
    sum += tree_[i];
  return sum;
}

// Head, then "{}" or "{" + pieces joined by commas + the rooms' end, then the floor's end.
std::size_t ConfigTextCache::Floor::size() const {
  // `total` already counts the "{" and the commas, one byte per room.
  const std::size_t rooms_part = rooms.empty() ? 2 : sums.total() + ROOMS_END.size();
  return head.size() + rooms_part + FLOOR_END.size();
}

std::size_t ConfigTextCache::floor_start(std::size_t floor) const {
  // The + 1 is the "[" after the head; each earlier floor adds its size and its comma.
  std::size_t at = head_.size() + 1;
  for (std::size_t i = 0; i < floor; ++i)
    at += floors_[i].size() + 1;
  return at;
}

std::string ConfigTextCache::filtered(std::string piece) const {
  return form_.piece_filter != nullptr ? form_.piece_filter(std::move(piece)) : piece;
}

bool ConfigTextCache::refresh_head(Floor& cached, const FloorConfig& floor) {
  // A slot fresh from `resize` has an empty head, so it is always written.
  if (!cached.head.empty() && cached.id == floor.id && cached.name == floor.name &&
      cached.svg_path == floor.svg_path)
    return false;
  cached.id = floor.id;
  cached.name = floor.name;
  cached.svg_path = floor.svg_path;
  json::Writer w;
  w.start_nested(2);
  write_floor_config_head(w, floor);
  cached.head = filtered(w.take());
  return true;
}

// Notes the rooms whose records differ; true when rooms were added or removed, which are then
// merged in at once.
bool ConfigTextCache::compare_rooms(std::uint32_t index, Floor& cached, const FloorConfig& floor) {
  // Notes before `noted` belong to earlier floors and are left alone.
  const std::size_t noted = changed_.size();
  // The usual case: the same keys in the same order, a few rooms moved or renamed.
  std::size_t i = 0;
  auto it = floor.rooms.begin();
  if (cached.rooms.size() == floor.rooms.size()) {
    for (; it != floor.rooms.end() && cached.rooms[i].key == it->first; ++it, ++i) {
      if (!same_room(cached.rooms[i].room, it->second))
        changed_.push_back({index, static_cast<std::uint32_t>(i), &it->second});
    }
    // All keys matched: the changed rooms stay noted and `update` patches them.
    if (it == floor.rooms.end())
      return false;
  }

  // Rooms were added or removed: merge the kept pieces, both lists being in key order.
  json::Writer w;
  // The prefix rooms move into `next` and the whole text is rewritten, so their noted changes are
  // applied here; no edit will carry them.
  for (std::size_t k = noted; k < changed_.size(); ++k) {
    Room& r = cached.rooms[changed_[k].room];
    r.room = *changed_[k].config;
    r.piece = filtered(room_piece(w, r.key, r.room));
  }
  changed_.resize(noted);
  std::vector<Room> next;
  next.reserve(floor.rooms.size());
  for (std::size_t k = 0; k < i; ++k)
    next.push_back(std::move(cached.rooms[k]));
  auto old = cached.rooms.begin() + static_cast<std::ptrdiff_t>(i);
  for (; it != floor.rooms.end(); ++it) {
    // Cached rooms whose key sorts before the next key are gone and get dropped. Cached a, b, d
    // against a, c, d keeps a, drops b, writes c anew and reuses d.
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
  cached.sums.build(cached.rooms);
  return true;
}

const TextPatch& ConfigTextCache::update(const FloorPlanConfig& config,
                                         const RoomSyncReport* rooms) {
  bool whole = !built_;
  json::Writer w;
  // `head_` is rewritten only for a new poll interval, and that makes the patch whole.
  if (!built_ || poll_interval_ != config.poll_interval) {
    poll_interval_ = config.poll_interval;
    w.begin_object();
    w.key("poll_interval");
    w.unsigned_int(config.poll_interval);
    w.key("floors");
    head_ = w.take();
    whole = true;
  }
  if (floors_.size() != config.floors.size()) {
    floors_.resize(config.floors.size());
    whole = true;
  }

  // The sync's word on the rooms holds only for the state this cache took right after the
  // sync's previous call.
  const bool follows =
      rooms != nullptr && room_generation_ && *room_generation_ + 1 == rooms->generation;
  room_generation_.reset();
  if (rooms != nullptr)
    room_generation_ = rooms->generation;
  changed_.clear();
  for (std::size_t i = 0; i < config.floors.size(); ++i) {
    Floor& cached = floors_[i];
    const FloorConfig& floor = config.floors[i];
    const auto index = static_cast<std::uint32_t>(i);
    whole |= refresh_head(cached, floor);
    // The report's room indices are trusted only while the floor's room count is unchanged; its
    // changed rooms are still compared, so an equal record makes no edit.
    if (follows && i < rooms->floors.size() && rooms->floors[i].kept &&
        cached.rooms.size() == floor.rooms.size()) {
      for (const RoomChange& change : rooms->floors[i].changed)
        if (!same_room(cached.rooms[change.room].room, *change.config))
          changed_.push_back({index, change.room, change.config});
    } else if (compare_rooms(index, cached, floor)) {
      whole = true;
    }
  }

  std::optional<HomeAssistantConfig> ha = config.home_assistant;
  // The token is masked before the comparison, so one non-empty token replaced by another changes
  // neither the text nor the revision.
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
    whole = true;
  }
  built_ = true;
  if (!whole && changed_.empty())
    return patch_;

  // Where the changed pieces sit in the text before, then the pieces written anew.
  patch_.edits.clear();
  // Every offset comes from the sums before any piece is rewritten, so each edit points into the
  // previous text. `changed_` runs in ascending floor order, which lets `start` move only forward.
  if (!whole) {
    std::size_t floor = 0;
    std::size_t start = floor_start(0);
    for (const Changed& c : changed_) {
      for (; floor < c.floor; ++floor)
        start += floors_[floor].size() + 1;
      const Floor& f = floors_[c.floor];
      patch_.edits.push_back(
          {start + f.head.size() + 1 + f.sums.before(c.room), f.rooms[c.room].piece.size(), {}});
    }
  }
  for (std::size_t k = 0; k < changed_.size(); ++k) {
    const Changed& c = changed_[k];
    Floor& f = floors_[c.floor];
    Room& r = f.rooms[c.room];
    const std::size_t before = r.piece.size();
    r.room = *c.config;
    r.piece = filtered(room_piece(w, r.key, r.room));
    f.sums.add(c.room,
               static_cast<std::ptrdiff_t>(r.piece.size()) - static_cast<std::ptrdiff_t>(before));
    if (!whole)
      patch_.edits[k].inserted = r.piece;
  }

  patch_.whole = whole;
  patch_.from = revision_;
  patch_.from_size = size_;
  ++revision_;
  // Head, "[", each floor with a comma after it, the array end and the tail, less the comma after
  // the last floor; with no floors the array is "[]".
  std::size_t size = head_.size() + tail_.size() + FLOORS_END.size() + 1;
  for (const Floor& f : floors_)
    size += f.size() + 1;
  size_ = floors_.empty() ? head_.size() + 2 + tail_.size() : size - 1;
  patch_.to = revision_;
  patch_.to_size = size_;
  return patch_;
}

void ConfigTextCache::write(std::string& out) const {
  out.clear();
  out.reserve(size_);
  out += head_;
  if (floors_.empty()) {
    out += "[]";
  } else {
    out += '[';
    for (std::size_t i = 0; i < floors_.size(); ++i) {
      if (i > 0)
        out += ',';
      const Floor& f = floors_[i];
      out += f.head;
      if (f.rooms.empty()) {
        out += "{}";
      } else {
        out += '{';
        for (std::size_t k = 0; k < f.rooms.size(); ++k) {
          if (k > 0)
            out += ',';
          out += f.rooms[k].piece;
        }
        out += ROOMS_END;
      }
      out += FLOOR_END;
    }
    out += FLOORS_END;
  }
  out += tail_;
}

const std::string& ConfigTextCache::text(const FloorPlanConfig& config) {
  const TextPatch& patch = update(config);
  if (text_revision_ != revision_) {
    // Only a text at exactly the patch's starting revision can be patched; if `update` ran in
    // between, the text is written whole.
    if (text_revision_ && !patch.whole && patch.from == *text_revision_)
      apply_text_edits(text_, patch.edits);
    else
      write(text_);
    text_revision_ = revision_;
  }
  return text_;
}

} // namespace plantora::document
