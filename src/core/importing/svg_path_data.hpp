#pragma once
// Path data (the `d` attribute) and the outlines of the basic shapes.

#include "importing/svg_types.hpp"

#include <cstddef>
#include <string_view>

namespace plantora::importing {

// Segments are built as renderers build them: a move after a move replaces it, a drawing command
// after a close starts again at the sub-path's start, a trailing move is dropped.
class PathBuilder {
public:
  explicit PathBuilder(std::size_t max_points) : max_points_(max_points) {}

  // Starts a new path, keeping the memory of the last one for reuse.
  void reset(std::size_t max_points);

  void move_to(Vec2 p);
  void line_to(Vec2 p);
  void quad_to(Vec2 c, Vec2 p);
  void cubic_to(Vec2 c1, Vec2 c2, Vec2 p);
  // Elliptical arc from the current point, as cubic curves of at most 90 degrees each.
  void arc_to(double rx, double ry, double x_axis_rotation_deg, bool large_arc, bool sweep, Vec2 p);
  void close();

  Vec2 current() const { return current_; }
  // False once a segment would take the path past `max_points`; nothing is added from then on.
  bool within_budget() const { return !over_; }
  // The path read so far, sized exactly; the builder is empty afterwards.
  PathData finish();

private:
  bool reserve(std::size_t points);
  void start_if_closed();

  PathData data_;
  Vec2 current_;
  Vec2 start_;
  std::size_t max_points_;
  bool over_ = false;
};

// Reads `d` into the builder and stops at the first error, keeping what was read before it.
void parse_path_data(std::string_view d, PathBuilder& out);

} // namespace plantora::importing
