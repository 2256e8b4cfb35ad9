#include "document/floors_json.hpp"

#include "json/reader.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"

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
using json::Field;
using json::Reader;
using json::RecordSpec;
using json::VariantSpec;
using json::Writer;

// ---- Writing ----

void write_point(Writer& w, const Point2& p) {
  const json::FlatMember members[] = {json::FlatMember::real("x", p.x),
                                      json::FlatMember::real("y", p.y)};
  w.flat_object(members);
}

void write_color(Writer& w, const std::optional<Color>& c) {
  if (!c)
    return w.null();
  const json::FlatMember members[] = {
      json::FlatMember::unsigned_int("r", c->r), json::FlatMember::unsigned_int("g", c->g),
      json::FlatMember::unsigned_int("b", c->b), json::FlatMember::unsigned_int("a", c->a)};
  w.flat_object(members);
}

void write_optional_string(Writer& w, const std::optional<std::string>& s) {
  if (s)
    w.string(*s);
  else
    w.null();
}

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
  void tagged(std::string_view name, const Point2& p) {
    w.begin_object();
    w.key(name);
    write_point(w, p);
    w.end_object();
  }
};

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

void write_floor(Writer& w, const Floor& f) {
  w.begin_object();
  w.key("id");
  w.string(f.id);
  w.key("name");
  w.string(f.name);
  w.key("elements");
  w.begin_array();
  for (const Element& e : f.elements)
    write_element(w, e);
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
  }
  w.end_array();
  w.key("viewbox_width");
  w.f32(f.viewbox_width);
  w.key("viewbox_height");
  w.f32(f.viewbox_height);
  w.key("background_svg");
  write_optional_string(w, f.background_svg);
  w.end_object();
}

// ---- Reading ----

constexpr Field point_fields[] = {{"x"}, {"y"}};
constexpr RecordSpec point_spec{"struct Point2", point_fields};
constexpr Field color_fields[] = {{"r"}, {"g"}, {"b"}, {"a"}};
constexpr RecordSpec color_spec{"struct Color", color_fields};
constexpr Field style_fields[] = {{"fill", false, true}, {"stroke", false, true}, {"stroke_width"}};
constexpr RecordSpec style_spec{"struct Style", style_fields};
constexpr Field layer_fields[] = {{"id"}, {"name"}, {"visible"}, {"locked"}};
constexpr RecordSpec layer_spec{"struct Layer", layer_fields};
constexpr Field element_fields[] = {{"id"},
                                    {"name"},
                                    {"shape"},
                                    {"style"},
                                    {"layer_id"},
                                    {"visible"},
                                    {"locked"},
                                    {"rotation", false, false},
                                    {"group_id", false, false}};
constexpr RecordSpec element_spec{"struct Element", element_fields};
constexpr Field floor_fields[] = {{"id"},
                                  {"name"},
                                  {"elements"},
                                  {"layers"},
                                  {"viewbox_width"},
                                  {"viewbox_height"},
                                  {"background_svg", false, false}};
constexpr RecordSpec floor_spec{"struct Floor", floor_fields};

constexpr Field rect_fields[] = {{"x"}, {"y"}, {"width"}, {"height"}};
constexpr RecordSpec rect_spec{"struct variant Shape::Rect", rect_fields};
constexpr Field polygon_fields[] = {{"points"}};
constexpr RecordSpec polygon_spec{"struct variant Shape::Polygon", polygon_fields};
constexpr Field line_fields[] = {{"start"}, {"end"}};
constexpr RecordSpec line_spec{"struct variant Shape::Line", line_fields};
constexpr Field path_fields[] = {{"segments"}};
constexpr RecordSpec path_spec{"struct variant Shape::Path", path_fields};
constexpr Field quad_fields[] = {{"control"}, {"end"}};
constexpr RecordSpec quad_spec{"struct variant PathSegment::QuadTo", quad_fields};
constexpr Field cubic_fields[] = {{"control1"}, {"control2"}, {"end"}};
constexpr RecordSpec cubic_spec{"struct variant PathSegment::CubicTo", cubic_fields};

constexpr std::string_view shape_names[] = {"Rect", "Polygon", "Line", "Path"};
constexpr VariantSpec shape_spec{"Shape", shape_names};
constexpr std::string_view segment_names[] = {"MoveTo", "LineTo", "QuadTo", "CubicTo", "Close"};
constexpr VariantSpec segment_spec{"PathSegment", segment_names};

bool read_point(Reader& r, Point2& p) {
  return json::read_record(r, point_spec,
                           [&](std::size_t i) { return r.read_f32_value(i == 0 ? p.x : p.y); });
}

bool read_u8(Reader& r, std::uint8_t& out) {
  std::uint64_t v = 0;
  if (!r.read_unsigned_value(v, 255, "u8"))
    return false;
  out = static_cast<std::uint8_t>(v);
  return true;
}

bool read_color(Reader& r, std::optional<Color>& out) {
  if (r.take_null()) {
    out.reset();
    return true;
  }
  if (r.failed())
    return false;
  Color c;
  const bool ok = json::read_record(r, color_spec, [&](std::size_t i) {
    std::uint8_t* parts[] = {&c.r, &c.g, &c.b, &c.a};
    return read_u8(r, *parts[i]);
  });
  out = c;
  return ok;
}

bool read_optional_string(Reader& r, std::optional<std::string>& out) {
  if (r.take_null()) {
    out.reset();
    return true;
  }
  if (r.failed())
    return false;
  return r.read_string_value(out.emplace());
}

bool read_segment(Reader& r, PathSegment& out) {
  return json::read_variant(r, segment_spec, [&](std::size_t index, bool bare) {
    if (index == 4) {
      out = drawing::Close{};
      if (bare)
        return true;
      if (r.take_null())
        return true;
      return !r.failed() && r.invalid_type("unit variant PathSegment::Close");
    }
    if (bare)
      return json::unit_variant_error(r, index < 2 ? "newtype variant" : "struct variant",
                                      segment_spec, index);
    switch (index) {
    case 0:
      return read_point(r, out.emplace<drawing::MoveTo>().point);
    case 1:
      return read_point(r, out.emplace<drawing::LineTo>().point);
    case 2: {
      auto& q = out.emplace<drawing::QuadTo>();
      return json::read_record(
          r, quad_spec, [&](std::size_t i) { return read_point(r, i == 0 ? q.control : q.end); });
    }
    default: {
      auto& c = out.emplace<drawing::CubicTo>();
      return json::read_record(r, cubic_spec, [&](std::size_t i) {
        Point2* points[] = {&c.control1, &c.control2, &c.end};
        return read_point(r, *points[i]);
      });
    }
    }
  });
}

bool read_shape(Reader& r, Shape& out) {
  return json::read_variant(r, shape_spec, [&](std::size_t index, bool bare) {
    if (bare)
      return json::unit_variant_error(r, "struct variant", shape_spec, index);
    switch (index) {
    case 0: {
      auto& rect = out.kind.emplace<drawing::Rect>();
      return json::read_record(r, rect_spec, [&](std::size_t i) {
        float* parts[] = {&rect.x, &rect.y, &rect.width, &rect.height};
        return r.read_f32_value(*parts[i]);
      });
    }
    case 1: {
      auto& polygon = out.kind.emplace<drawing::Polygon>();
      return json::read_record(r, polygon_spec, [&](std::size_t) {
        return json::read_sequence(r, [&] { return read_point(r, polygon.points.emplace_back()); });
      });
    }
    case 2: {
      auto& line = out.kind.emplace<drawing::Line>();
      return json::read_record(r, line_spec, [&](std::size_t i) {
        return read_point(r, i == 0 ? line.start : line.end);
      });
    }
    default: {
      auto& path = out.kind.emplace<drawing::Path>();
      return json::read_record(r, path_spec, [&](std::size_t) {
        return json::read_sequence(r,
                                   [&] { return read_segment(r, path.segments.emplace_back()); });
      });
    }
    }
  });
}

bool read_style(Reader& r, Style& s) {
  return json::read_record(r, style_spec, [&](std::size_t i) {
    switch (i) {
    case 0:
      return read_color(r, s.fill);
    case 1:
      return read_color(r, s.stroke);
    default:
      return r.read_f32_value(s.stroke_width);
    }
  });
}

bool read_element(Reader& r, Element& e) {
  return json::read_record(r, element_spec, [&](std::size_t i) {
    switch (i) {
    case 0:
      return r.read_string_value(e.id);
    case 1:
      return r.read_string_value(e.name);
    case 2:
      return read_shape(r, e.shape);
    case 3:
      return read_style(r, e.style);
    case 4:
      return r.read_unsigned_value(e.layer_id, UINT64_MAX, "u64");
    case 5:
      return r.read_bool_value(e.visible);
    case 6:
      return r.read_bool_value(e.locked);
    case 7:
      return r.read_f32_value(e.rotation);
    default:
      return read_optional_string(r, e.group_id);
    }
  });
}

bool read_layer(Reader& r, Layer& l) {
  return json::read_record(r, layer_spec, [&](std::size_t i) {
    switch (i) {
    case 0:
      return r.read_unsigned_value(l.id, UINT64_MAX, "u64");
    case 1:
      return r.read_string_value(l.name);
    case 2:
      return r.read_bool_value(l.visible);
    default:
      return r.read_bool_value(l.locked);
    }
  });
}

bool read_floor(Reader& r, Floor& f) {
  return json::read_record(r, floor_spec, [&](std::size_t i) {
    switch (i) {
    case 0:
      return r.read_string_value(f.id);
    case 1:
      return r.read_string_value(f.name);
    case 2:
      return json::read_sequence(r, [&] { return read_element(r, f.elements.emplace_back()); });
    case 3:
      return json::read_sequence(r, [&] { return read_layer(r, f.layers.emplace_back()); });
    case 4:
      return r.read_f32_value(f.viewbox_width);
    case 5:
      return r.read_f32_value(f.viewbox_height);
    default:
      return read_optional_string(r, f.background_svg);
    }
  });
}

// A little more than the text usually takes.
std::size_t estimated_size(const std::vector<Floor>& floors) {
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
  w.reserve(estimated_size(floors));
  w.begin_array();
  for (const Floor& f : floors)
    write_floor(w, f);
  w.end_array();
  return w.take();
}

std::expected<std::vector<Floor>, json::Error> parse_floors_json(std::string_view text) {
  Reader r(text);
  std::vector<Floor> floors;
  const bool ok = json::read_sequence(r, [&] { return read_floor(r, floors.emplace_back()); });
  if (!ok || !r.finish())
    return std::unexpected(r.error());
  return floors;
}

} // namespace plantora::document
