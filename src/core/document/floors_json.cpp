/*
 * Writes floors as JSON and reads them back. Each sum type is written externally tagged, as a
 * one-key object naming its alternative; a path's Close is written as the bare string "Close".
 * Readers are built from field tables and from variant name lists, and the order of those lists
 * decides the alternative index used in the switches below. Writing with a sink drains the writer
 * after each element and layer, so a large project need not be held as one string. Reading a floor
 * id refuses any id that cannot name an archive member.
 */
#include "document/floors_json.hpp"

#include "document/floor_member.hpp"
#include "json/reader.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"

#include <algorithm>
#include <array>

namespace plantora::document {
namespace {

using drawing::Color;
using drawing::Element;
using drawing::Layer;
using drawing::PathSegment;
using drawing::Point2;
using drawing::Shape;
using drawing::Style;
using json::Reader;
using json::VariantSpec;
using json::Writer;

// ---- Writing ----

void write_point(Writer& w, const Point2& p) {
  // Written as {"x":…,"y":…}, the keys point_fields reads.
  const json::FlatMember members[] = {json::FlatMember::real("x", p.x),
                                      json::FlatMember::real("y", p.y)};
  w.flat_object(members);
}

void write_color(Writer& w, const std::optional<Color>& c) {
  // An absent colour is written as null, which read_color turns back into an empty optional.
  if (!c)
    return w.null();
  const json::FlatMember members[] = {
      json::FlatMember::unsigned_int("r", c->r), json::FlatMember::unsigned_int("g", c->g),
      json::FlatMember::unsigned_int("b", c->b), json::FlatMember::unsigned_int("a", c->a)};
  w.flat_object(members);
}

// Null for absent, the form read_optional_string takes back.
void write_optional_string(Writer& w, const std::optional<std::string>& s) {
  if (s)
    w.string(*s);
  else
    w.null();
}

// Each segment opens its own object, e.g. {"LineTo":{"x":1,"y":2}}; Close alone is the bare string
// that read_segment accepts with `bare` set.
struct SegmentWriter {
  Writer& w;
  void operator()(const drawing::MoveTo& s) { tagged("MoveTo", s.point); }
  void operator()(const drawing::LineTo& s) { tagged("LineTo", s.point); }
  void operator()(const drawing::QuadTo& s) {
    w.begin_object();
    w.key("QuadTo");
    w.begin_object();
    w.key("control");
    write_point(w, s.control);
    w.key("end");
    write_point(w, s.end);
    w.end_object();
    w.end_object();
  }
  void operator()(const drawing::CubicTo& s) {
    w.begin_object();
    w.key("CubicTo");
    w.begin_object();
    w.key("control1");
    write_point(w, s.control1);
    w.key("control2");
    write_point(w, s.control2);
    w.key("end");
    write_point(w, s.end);
    w.end_object();
    w.end_object();
  }
  void operator()(const drawing::Close&) { w.string("Close"); }
  // Shared by MoveTo and LineTo, whose payload is one point rather than a record.
  void tagged(std::string_view name, const Point2& p) {
    w.begin_object();
    w.key(name);
    write_point(w, p);
    w.end_object();
  }
};

// Unlike SegmentWriter, it writes only the key and payload; write_element opens and closes the
// object around it.
struct ShapeWriter {
  Writer& w;
  void operator()(const drawing::Rect& r) {
    w.key("Rect");
    w.begin_object();
    w.key("x");
    w.f32(r.x);
    w.key("y");
    w.f32(r.y);
    w.key("width");
    w.f32(r.width);
    w.key("height");
    w.f32(r.height);
    w.end_object();
  }
  void operator()(const drawing::Polygon& p) {
    w.key("Polygon");
    w.begin_object();
    w.key("points");
    w.begin_array();
    for (const Point2& point : p.points)
      write_point(w, point);
    w.end_array();
    w.end_object();
  }
  void operator()(const drawing::Line& l) {
    w.key("Line");
    w.begin_object();
    w.key("start");
    write_point(w, l.start);
    w.key("end");
    write_point(w, l.end);
    w.end_object();
  }
  void operator()(const drawing::Path& p) {
    w.key("Path");
    w.begin_object();
    w.key("segments");
    w.begin_array();
    for (const PathSegment& s : p.segments)
      std::visit(SegmentWriter{w}, s);
    w.end_array();
    w.end_object();
  }
};

// Every key is written, so group_id appears as null when absent rather than being left out.
void write_element(Writer& w, const Element& e) {
  w.begin_object();
  w.key("id");
  w.string(e.id);
  w.key("name");
  w.string(e.name);
  w.key("shape");
  w.begin_object();
  std::visit(ShapeWriter{w}, e.shape.kind);
  w.end_object();
  w.key("style");
  w.begin_object();
  w.key("fill");
  write_color(w, e.style.fill);
  w.key("stroke");
  write_color(w, e.style.stroke);
  w.key("stroke_width");
  w.f32(e.style.stroke_width);
  w.end_object();
  w.key("layer_id");
  w.unsigned_int(e.layer_id);
  w.key("visible");
  w.boolean(e.visible);
  w.key("locked");
  w.boolean(e.locked);
  w.key("rotation");
  w.f32(e.rotation);
  w.key("group_id");
  write_optional_string(w, e.group_id);
  w.end_object();
}

// With a sink, the text so far goes out between records; false once the sink wants no more.
bool write_floor(Writer& w, const Floor& f, const util::TextSink* sink) {
  // Without a sink the lambda returns true without draining, so floors_to_json can ignore
  // write_floor's result.
  const auto drain = [&] { return !sink || w.drain(*sink, util::text_piece_bytes); };
  w.begin_object();
  w.key("id");
  w.string(f.id);
  w.key("name");
  w.string(f.name);
  w.key("elements");
  w.begin_array();
  for (const Element& e : f.elements) {
    write_element(w, e);
    // Stopping here leaves the element array and the floor object unclosed; write_floors_json then
    // gives up on the whole text.
    if (!drain())
      return false;
  }
  w.end_array();
  w.key("layers");
  w.begin_array();
  for (const Layer& l : f.layers) {
    w.begin_object();
    w.key("id");
    w.unsigned_int(l.id);
    w.key("name");
    w.string(l.name);
    w.key("visible");
    w.boolean(l.visible);
    w.key("locked");
    w.boolean(l.locked);
    w.end_object();
    if (!drain())
      return false;
  }
  w.end_array();
  w.key("viewbox_width");
  w.f32(f.viewbox_width);
  w.key("viewbox_height");
  w.f32(f.viewbox_height);
  w.key("background_svg");
  write_optional_string(w, f.background_svg);
  w.end_object();
  return true;
}

// ---- Reading ----

using json::FieldReader;
using json::record_reader;

// The positions in these lists are the indices that read_shape and read_segment switch on, so
// reordering a name changes which alternative it builds.
constexpr std::string_view shape_names[] = {"Rect", "Polygon", "Line", "Path"};
constexpr VariantSpec shape_spec{"Shape", shape_names};
constexpr std::string_view segment_names[] = {"MoveTo", "LineTo", "QuadTo", "CubicTo", "Close"};
constexpr VariantSpec segment_spec{"PathSegment", segment_names};

bool read_u8(Reader& r, std::uint8_t& out) {
  std::uint64_t v = 0;
  // Values above 255 are refused by the reader under the type name "u8", so the cast below cannot
  // wrap.
  if (!r.read_unsigned_value(v, 255, "u8"))
    return false;
  out = static_cast<std::uint8_t>(v);
  return true;
}

bool read_u64(Reader& r, std::uint64_t& out) {
  // The limit is the whole u64 range, so only the type of the value is checked.
  return r.read_unsigned_value(out, UINT64_MAX, "u64");
}

bool read_optional_string(Reader& r, std::optional<std::string>& out) {
  // A null gives an empty optional. When take_null returns false but has failed the reader, no
  // string is read.
  if (r.take_null()) {
    out.reset();
    return true;
  }
  if (r.failed())
    return false;
  return r.read_string_value(out.emplace());
}

constexpr FieldReader<Point2> point_fields[] = {
    {{"x"}, [](Reader& r, Point2& p) { return r.read_f32_value(p.x); }},
    {{"y"}, [](Reader& r, Point2& p) { return r.read_f32_value(p.y); }},
};
constexpr auto point_record = record_reader("struct Point2", point_fields);

bool read_point(Reader& r, Point2& p) {
  return json::read_record(r, point_record, p);
}

constexpr FieldReader<Color> color_fields[] = {
    {{"r"}, [](Reader& r, Color& c) { return read_u8(r, c.r); }},
    {{"g"}, [](Reader& r, Color& c) { return read_u8(r, c.g); }},
    {{"b"}, [](Reader& r, Color& c) { return read_u8(r, c.b); }},
    {{"a"}, [](Reader& r, Color& c) { return read_u8(r, c.a); }},
};
constexpr auto color_record = record_reader("struct Color", color_fields);

bool read_color(Reader& r, std::optional<Color>& out) {
  if (r.take_null()) {
    out.reset();
    return true;
  }
  if (r.failed())
    return false;
  // out is set even when the record failed part way; the false result still carries the failure
  // up.
  Color c;
  const bool ok = json::read_record(r, color_record, c);
  out = c;
  return ok;
}

constexpr FieldReader<drawing::QuadTo> quad_fields[] = {
    {{"control"}, [](Reader& r, drawing::QuadTo& q) { return read_point(r, q.control); }},
    {{"end"}, [](Reader& r, drawing::QuadTo& q) { return read_point(r, q.end); }},
};
constexpr auto quad_record = record_reader("struct variant PathSegment::QuadTo", quad_fields);

constexpr FieldReader<drawing::CubicTo> cubic_fields[] = {
    {{"control1"}, [](Reader& r, drawing::CubicTo& c) { return read_point(r, c.control1); }},
    {{"control2"}, [](Reader& r, drawing::CubicTo& c) { return read_point(r, c.control2); }},
    {{"end"}, [](Reader& r, drawing::CubicTo& c) { return read_point(r, c.end); }},
};
constexpr auto cubic_record = record_reader("struct variant PathSegment::CubicTo", cubic_fields);

// The index follows segment_names: 0 MoveTo, 1 LineTo, 2 QuadTo, 3 CubicTo, 4 Close.
bool read_segment(Reader& r, PathSegment& out) {
  return json::read_variant(r, segment_spec, [&](std::size_t index, bool bare) {
    // Close is accepted as the bare string or as {"Close":null}; any other payload is a type
    // error.
    if (index == 4) {
      out = drawing::Close{};
      if (bare)
        return true;
      if (r.take_null())
        return true;
      return !r.failed() && r.invalid_type("unit variant PathSegment::Close");
    }
    // A bare MoveTo or LineTo is reported as a newtype variant missing its point, and a bare
    // QuadTo or CubicTo as a struct variant.
    if (bare)
      return json::unit_variant_error(r, index < 2 ? "newtype variant" : "struct variant",
                                      segment_spec, index);
    switch (index) {
    case 0:
      return read_point(r, out.emplace<drawing::MoveTo>().point);
    case 1:
      return read_point(r, out.emplace<drawing::LineTo>().point);
    case 2:
      return json::read_record(r, quad_record, out.emplace<drawing::QuadTo>());
    // Index 3, CubicTo.
    default:
      return json::read_record(r, cubic_record, out.emplace<drawing::CubicTo>());
    }
  });
}

constexpr FieldReader<drawing::Rect> rect_fields[] = {
    {{"x"}, [](Reader& r, drawing::Rect& o) { return r.read_f32_value(o.x); }},
    {{"y"}, [](Reader& r, drawing::Rect& o) { return r.read_f32_value(o.y); }},
    {{"width"}, [](Reader& r, drawing::Rect& o) { return r.read_f32_value(o.width); }},
    {{"height"}, [](Reader& r, drawing::Rect& o) { return r.read_f32_value(o.height); }},
};
constexpr auto rect_record = record_reader("struct variant Shape::Rect", rect_fields);

constexpr FieldReader<drawing::Polygon> polygon_fields[] = {
    {{"points"},
     [](Reader& r, drawing::Polygon& p) {
       // Each point is appended before it is read, so a failed read leaves a partial point behind;
       // the false result still ends the sequence.
       return json::read_sequence(r, [&] { return read_point(r, p.points.emplace_back()); });
     }},
};
constexpr auto polygon_record = record_reader("struct variant Shape::Polygon", polygon_fields);

constexpr FieldReader<drawing::Line> line_fields[] = {
    {{"start"}, [](Reader& r, drawing::Line& l) { return read_point(r, l.start); }},
    {{"end"}, [](Reader& r, drawing::Line& l) { return read_point(r, l.end); }},
};
constexpr auto line_record = record_reader("struct variant Shape::Line", line_fields);

constexpr FieldReader<drawing::Path> path_fields[] = {
    {{"segments"},
     [](Reader& r, drawing::Path& p) {
       return json::read_sequence(r, [&] { return read_segment(r, p.segments.emplace_back()); });
     }},
};
constexpr auto path_record = record_reader("struct variant Shape::Path", path_fields);

bool read_shape(Reader& r, Shape& out) {
  // Every shape alternative carries a record, so a bare name is always a unit-variant error.
  return json::read_variant(r, shape_spec, [&](std::size_t index, bool bare) {
    if (bare)
      return json::unit_variant_error(r, "struct variant", shape_spec, index);
    switch (index) {
    case 0:
      return json::read_record(r, rect_record, out.kind.emplace<drawing::Rect>());
    case 1:
      return json::read_record(r, polygon_record, out.kind.emplace<drawing::Polygon>());
    case 2:
      return json::read_record(r, line_record, out.kind.emplace<drawing::Line>());
    // Index 3, Path.
    default:
      return json::read_record(r, path_record, out.kind.emplace<drawing::Path>());
    }
  });
}

// Fill and stroke go through read_color, so null is accepted for either and gives an empty
// optional.
constexpr FieldReader<Style> style_fields[] = {
    {{"fill", false, true}, [](Reader& r, Style& s) { return read_color(r, s.fill); }},
    {{"stroke", false, true}, [](Reader& r, Style& s) { return read_color(r, s.stroke); }},
    {{"stroke_width"}, [](Reader& r, Style& s) { return r.read_f32_value(s.stroke_width); }},
};
constexpr auto style_record = record_reader("struct Style", style_fields);

// Shape and style are nested readers: a failure inside a segment or colour fails the element
// record.
constexpr FieldReader<Element> element_fields[] = {
    {{"id"}, [](Reader& r, Element& e) { return r.read_string_value(e.id); }},
    {{"name"}, [](Reader& r, Element& e) { return r.read_string_value(e.name); }},
    {{"shape"}, [](Reader& r, Element& e) { return read_shape(r, e.shape); }},
    {{"style"}, [](Reader& r, Element& e) { return json::read_record(r, style_record, e.style); }},
    {{"layer_id"}, [](Reader& r, Element& e) { return read_u64(r, e.layer_id); }},
    {{"visible"}, [](Reader& r, Element& e) { return r.read_bool_value(e.visible); }},
    {{"locked"}, [](Reader& r, Element& e) { return r.read_bool_value(e.locked); }},
    {{"rotation", false, false},
     [](Reader& r, Element& e) { return r.read_f32_value(e.rotation); }},
    {{"group_id", false, false},
     [](Reader& r, Element& e) { return read_optional_string(r, e.group_id); }},
};
constexpr auto element_record = record_reader("struct Element", element_fields);

constexpr FieldReader<Layer> layer_fields[] = {
    {{"id"}, [](Reader& r, Layer& l) { return read_u64(r, l.id); }},
    {{"name"}, [](Reader& r, Layer& l) { return r.read_string_value(l.name); }},
    {{"visible"}, [](Reader& r, Layer& l) { return r.read_bool_value(l.visible); }},
    {{"locked"}, [](Reader& r, Layer& l) { return r.read_bool_value(l.locked); }},
};
constexpr auto layer_record = record_reader("struct Layer", layer_fields);

constexpr FieldReader<Floor> floor_fields[] = {
    {{"id"}, [](Reader& r, Floor& f) { return read_floor_id(r, f.id); }},
    {{"name"}, [](Reader& r, Floor& f) { return r.read_string_value(f.name); }},
    {{"elements"},
     [](Reader& r, Floor& f) {
       return json::read_sequence(
           r, [&] { return json::read_record(r, element_record, f.elements.emplace_back()); });
     }},
    {{"layers"},
     [](Reader& r, Floor& f) {
       return json::read_sequence(
           r, [&] { return json::read_record(r, layer_record, f.layers.emplace_back()); });
     }},
    {{"viewbox_width"}, [](Reader& r, Floor& f) { return r.read_f32_value(f.viewbox_width); }},
    {{"viewbox_height"}, [](Reader& r, Floor& f) { return r.read_f32_value(f.viewbox_height); }},
    {{"background_svg", false, false},
     [](Reader& r, Floor& f) { return read_optional_string(r, f.background_svg); }},
};
constexpr auto floor_record = record_reader("struct Floor", floor_fields);

// A little more than the text usually takes.
std::size_t estimated_size(const std::vector<Floor>& floors) {
  // Starts at 2 for the brackets. E.g. one floor with two layers and one Rect whose id is "a" and
  // name is "b": 2 + 512 + 256 + 640 + 1 + 1 = 1412 bytes. Only polygons and paths grow with their
  // point and segment counts.
  std::size_t bytes = 2;
  for (const Floor& f : floors) {
    bytes += 512 + 128 * f.layers.size();
    for (const Element& e : f.elements) {
      bytes += 640 + e.id.size() + e.name.size();
      if (const auto* p = std::get_if<drawing::Polygon>(&e.shape.kind))
        bytes += 96 * p->points.size();
      else if (const auto* path = std::get_if<drawing::Path>(&e.shape.kind))
        bytes += 256 * path->segments.size();
    }
  }
  return bytes;
}

} // namespace

std::string floors_to_json(const std::vector<Floor>& floors) {
  Writer w;
  // Reserving the estimate keeps the writer from regrowing while the one string is built.
  w.reserve(estimated_size(floors));
  w.begin_array();
  for (const Floor& f : floors)
    write_floor(w, f, nullptr);
  w.end_array();
  return w.take();
}

bool write_floors_json(const std::vector<Floor>& floors, const util::TextSink& sink) {
  Writer w;
  // The buffer is drained as it fills, so the reservation is capped at two pieces instead of the
  // whole estimate.
  w.reserve(std::min(estimated_size(floors), 2 * util::text_piece_bytes));
  w.begin_array();
  for (const Floor& f : floors) {
    // A false here leaves the array unfinished; the sink has already been told to stop.
    if (!write_floor(w, f, &sink))
      return false;
  }
  w.end_array();
  // The last drain hands over the text left after the closing bracket, and its result is the
  // call's result.
  return w.drain(sink);
}

std::expected<std::vector<Floor>, json::Error> parse_floors_json(std::string_view text) {
  Reader r(text);
  std::vector<Floor> floors;
  // Each floor is appended before it is read, so the vector may end with a partial floor when ok
  // is false; it is then dropped in favour of the error.
  const bool ok = json::read_sequence(
      r, [&] { return json::read_record(r, floor_record, floors.emplace_back()); });
  // finish is checked only after the array was read, so text left after the array also fails;
  // either failure returns the reader's error.
  if (!ok || !r.finish())
    return std::unexpected(r.error());
  return floors;
}

} // namespace plantora::document
