/*
 * Turns an SVG drawing into floor elements: each path becomes a wall line, a rectangle room or a
 * polygon room. The entry points read or copy the text, parse it in place and check the document
 * size. They then walk the group tree with process_svg_group, composing transforms down to each
 * path, which process_path maps to float points and classifies. RoomCounter numbers rooms from the
 * floor's next room id as decimal text. Allocation failures during reading and conversion come
 * back as an out-of-memory message rather than an exception.
 */
#include "importing/svg_import.hpp"

#include "util/file_read.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

namespace plantora::importing {

namespace {

using drawing::Color;
using drawing::Element;
using drawing::Point2;

// Used where a path has no solid colour: a paint server, or no fill or stroke at all.
constexpr Color kDefaultFill{30, 30, 58, 200};
constexpr Color kDefaultStroke{74, 74, 122, 255};

std::uint8_t alpha_of(double opacity) {
  // Floors opacity × 255 and clamps: 0.5 gives 127 and 1 gives 255. Zero, negative and NaN give 0,
  // since the negated test also catches NaN.
  const double a = std::floor(opacity * 255.0);
  if (!(a > 0.0)) {
    return 0;
  }
  return static_cast<std::uint8_t>(std::min(a, 255.0));
}

Color solid(const Paint& p) {
  return {p.color.r, p.color.g, p.color.b, alpha_of(p.opacity)};
}

drawing::Style style_of(const SvgPath& path) {
  // A missing fill or stroke gets the default colour rather than being left empty; a missing
  // stroke also gets width 1.
  drawing::Style style;
  style.fill = path.fill && !path.fill->server ? solid(*path.fill) : kDefaultFill;
  if (path.stroke) {
    style.stroke = path.stroke->paint.server ? kDefaultStroke : solid(path.stroke->paint);
    style.stroke_width = static_cast<float>(path.stroke->width);
  } else {
    style.stroke = kDefaultStroke;
    style.stroke_width = 1.0f;
  }
  return style;
}

// End points of every segment, mapped; none when one of them is not a finite float.
std::optional<std::vector<Point2>> mapped_points(const PathData& data, const Transform& t,
                                                 bool& closed) {
  // Only the end point of each segment is kept, so curves become straight edges. Close adds no
  // point and only sets closed.
  std::vector<Point2> out;
  out.reserve(data.kinds.size());
  std::size_t at = 0;
  closed = false;
  for (const SegmentKind k : data.kinds) {
    const int n = segment_points(k);
    if (k == SegmentKind::Close) {
      closed = true;
      continue;
    }
    // A segment's points are consecutive in data.points; its end point is the last of its n
    // points.
    const Vec2 p = t.apply(data.points[at + static_cast<std::size_t>(n) - 1]);
    at += static_cast<std::size_t>(n);
    // Finite doubles can still overflow to infinity as floats, so finiteness is checked after the
    // cast.
    const Point2 q{static_cast<float>(p.x), static_cast<float>(p.y)};
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) {
      return std::nullopt;
    }
    out.push_back(q);
  }
  return out;
}

float distance(Point2 a, Point2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// An axis-aligned rectangle: four corners, or five with the last back at the first, each of the
// first four within 2.0 of a corner of their box.
std::optional<drawing::Rect> as_rect(const std::vector<Point2>& pts) {
  // Five points count only when the last is within 1.0 of the first; only the first four points
  // are checked against the corners.
  if (!(pts.size() == 4 || (pts.size() == 5 && distance(pts[0], pts[4]) < 1.0f))) {
    return std::nullopt;
  }
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (std::size_t i = 1; i < 4; ++i) {
    x0 = std::min(x0, pts[i].x);
    x1 = std::max(x1, pts[i].x);
    y0 = std::min(y0, pts[i].y);
    y1 = std::max(y1, pts[i].y);
  }
  const Point2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  // Each point only needs to be near some corner, not a distinct one.
  for (std::size_t i = 0; i < 4; ++i) {
    const bool near =
        std::ranges::any_of(corners, [&](Point2 c) { return distance(pts[i], c) < 2.0f; });
    if (!near) {
      return std::nullopt;
    }
  }
  const drawing::Rect rect{x0, y0, x1 - x0, y1 - y0};
  // Finite corners can still be further apart than a float holds; such an outline stays a polygon.
  if (!std::isfinite(rect.width) || !std::isfinite(rect.height)) {
    return std::nullopt;
  }
  return rect;
}

void process_path(const SvgPath& path, std::vector<Element>& out, RoomCounter& rooms,
                  const Transform& t, util::UuidSource& uuids) {
  bool closed = false;
  auto points = mapped_points(path.data, t, closed);
  // Two points make a wall whether or not the path is closed. Three or more need a Close, so open
  // polylines and single points are dropped.
  if (!points || points->size() < 2 || (!closed && points->size() != 2)) {
    return;
  }
  const drawing::Style style = style_of(path);
  Element e;
  if (points->size() == 2) {
    e.id = "line_" + uuids.new_v4();
    e.name = "Wall";
    e.shape = drawing::Line{(*points)[0], (*points)[1]};
    // A wall takes only the stroke; its fill is left empty.
    e.style = drawing::Style{std::nullopt, style.stroke, style.stroke_width};
  } else {
    // Id and name share the number read before advance, e.g. room_7 and Room 7, and the counter
    // then moves to 8.
    e.id = "room_" + rooms.digits();
    e.name = "Room " + rooms.digits();
    rooms.advance();
    // Near-rectangles are stored as their bounding box; other outlines keep the mapped points.
    if (const auto rect = as_rect(*points)) {
      e.shape = *rect;
    } else {
      e.shape = drawing::Polygon{std::move(*points)};
    }
    e.style = style;
  }
  out.push_back(std::move(e));
}

} // namespace

std::string SvgImport::status() const {
  return "Imported " + std::to_string(elements.size()) + " elements from SVG";
}

RoomCounter RoomCounter::next_for(const document::Floor& floor) {
  return RoomCounter(floor.next_room_id().substr(5)); // after "room_"
}

void RoomCounter::advance() {
  // Decimal increment on the text: trailing nines roll to zero and carry, so "199" becomes "200".
  // An all-nines number gains a leading 1, so "99" becomes "100".
  for (auto it = digits_.rbegin(); it != digits_.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits_.insert(digits_.begin(), '1');
}

void process_svg_group(const SvgGroup& group, std::vector<Element>& out, RoomCounter& rooms,
                       const Transform& transform, util::UuidSource& uuids) {
  const Transform t = transform * group.transform;
  // Children are visited in order and groups recursively, so rooms are numbered in document order.
  for (const SvgNode& child : group.children) {
    if (const auto* g = std::get_if<SvgGroup>(&child.value)) {
      process_svg_group(*g, out, rooms, t, uuids);
    } else {
      // Any child that is not a group is taken as a path.
      process_path(std::get<SvgPath>(child.value), out, rooms, t, uuids);
    }
  }
}

namespace {

// `text` is parsed in place.
std::expected<SvgImport, std::string> import_document(std::string& text,
                                                      const document::Floor& floor,
                                                      util::UuidSource& uuids,
                                                      const SvgReadLimits& limits) {
  const auto doc = read_svg_in_place(text, limits);
  if (!doc) {
    return std::unexpected("Failed to parse SVG: " + doc.error());
  }
  SvgImport result;
  // The checks run on the floats narrowed here; zero, negative and NaN sizes are refused as well.
  result.viewbox_width = static_cast<float>(doc->size.width);
  result.viewbox_height = static_cast<float>(doc->size.height);
  // The floor keeps 32-bit sizes: a size that is finite only as a double is refused too.
  if (!std::isfinite(result.viewbox_width) || !std::isfinite(result.viewbox_height) ||
      !(result.viewbox_width > 0.0f) || !(result.viewbox_height > 0.0f)) {
    return std::unexpected(std::string("Failed to parse SVG: invalid document size"));
  }
  // Room numbering carries on from the floor's next room id.
  RoomCounter rooms = RoomCounter::next_for(floor);
  process_svg_group(doc->root, result.elements, rooms, Transform{}, uuids);
  return result;
}

constexpr std::string_view kOutOfMemory = "Failed to parse SVG: out of memory";

std::expected<SvgImport, std::string> import_text(std::string& text, const document::Floor& floor,
                                                  util::UuidSource& uuids,
                                                  const SvgReadLimits& limits) {
  // Within the caps a drawing can still need more memory than is left; the floor stays as it is.
  try {
    return import_document(text, floor, uuids, limits);
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string(kOutOfMemory));
  }
}

} // namespace

std::expected<SvgImport, std::string> import_svg_bytes(std::string_view bytes,
                                                       const document::Floor& floor,
                                                       util::UuidSource& uuids,
                                                       const SvgReadLimits& limits) {
  // The copy is inside the try, so a failure to allocate it is reported like one during the
  // import.
  try {
    std::string text(bytes);
    return import_text(text, floor, uuids, limits);
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string(kOutOfMemory));
  }
}

std::expected<SvgImport, std::string> import_svg_file(const std::filesystem::path& path,
                                                      const document::Floor& floor,
                                                      util::UuidSource& uuids) {
  // Declared outside the try so the buffer can be parsed after it; import_text guards its own
  // allocations.
  std::expected<std::string, std::string> bytes;
  try {
    bytes = util::read_file(path, kMaxSvgImportBytes);
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string("Failed to read file: out of memory"));
  }
  if (!bytes) {
    // read_file refuses an oversized file with its own wording.
    const bool too_large = bytes.error().starts_with("File is larger than");
    return std::unexpected("Failed to read file: " +
                           (too_large ? std::string("file too large") : bytes.error()));
  }
  // The file's own buffer is parsed: a copy of a large file would double its memory.
  return import_text(*bytes, floor, uuids, SvgReadLimits{});
}

void apply_svg_import(document::Floor& floor, SvgImport import) {
  // Room first: when there is none, the floor stays whole, view box included.
  floor.elements.reserve(floor.elements.size() + import.elements.size());
  floor.viewbox_width = import.viewbox_width;
  floor.viewbox_height = import.viewbox_height;
  for (Element& e : import.elements) {
    floor.add_element(std::move(e));
  }
}

std::string svg_import_failure_status(std::string_view message) {
  return "Failed to import SVG: " + std::string(message);
}

std::string svg_import_failure_log(std::string_view message) {
  return "SVG import error: " + std::string(message);
}

} // namespace plantora::importing
