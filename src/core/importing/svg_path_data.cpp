/*
 * Turns SVG path data into the segment kinds and points of a PathData, through a builder that also
 * enforces a point budget. parse_path_data reads commands with a Scanner, resolves relative,
 * repeated and smooth forms into absolute points, and calls the builder's move, line, curve, arc
 * and close methods; arc_to turns each arc into cubic curves. The builder keeps the current point
 * and sub-path start that relative coordinates and closes rely on, and once its budget is passed
 * it adds nothing more, which also ends the parse loop. finish hands out the result, and reset
 * readies the builder for another path.
 */
#include "importing/svg_path_data.hpp"

#include "importing/svg_number.hpp"

#include <cmath>
#include <numbers>

namespace plantora::importing {

// clear keeps the vectors' capacity, so a builder reused across shapes does not reallocate for
// each one.
void PathBuilder::reset(std::size_t max_points) {
  data_.kinds.clear();
  data_.points.clear();
  current_ = start_ = Vec2{};
  max_points_ = max_points;
  over_ = false;
}

// Sticky: once a segment is refused, every later one is refused too, even a smaller one that would
// fit, so no path resumes after a gap.
bool PathBuilder::reserve(std::size_t points) {
  if (over_ || data_.points.size() + points > max_points_) {
    over_ = true;
    return false;
  }
  return true;
}

// A drawing command right after a close, or as the very first segment, begins with an explicit
// move to the sub-path start; before any move that start is the origin.
void PathBuilder::start_if_closed() {
  if (data_.kinds.empty() || data_.kinds.back() == SegmentKind::Close) {
    move_to(start_);
  }
}

void PathBuilder::move_to(Vec2 p) {
  current_ = start_ = p;
  // Consecutive moves keep one entry, so no point is reserved: "M 1 1 M 5 5" stores a single
  // MoveTo at (5,5).
  if (!data_.kinds.empty() && data_.kinds.back() == SegmentKind::MoveTo) {
    data_.points.back() = p;
    return;
  }
  if (reserve(1)) {
    data_.kinds.push_back(SegmentKind::MoveTo);
    data_.points.push_back(p);
  }
}

void PathBuilder::line_to(Vec2 p) {
  start_if_closed();
  if (reserve(1)) {
    data_.kinds.push_back(SegmentKind::LineTo);
    data_.points.push_back(p);
  }
  current_ = p;
}

void PathBuilder::quad_to(Vec2 c, Vec2 p) {
  start_if_closed();
  if (reserve(2)) {
    data_.kinds.push_back(SegmentKind::QuadTo);
    data_.points.push_back(c);
    data_.points.push_back(p);
  }
  current_ = p;
}

void PathBuilder::cubic_to(Vec2 c1, Vec2 c2, Vec2 p) {
  start_if_closed();
  if (reserve(3)) {
    data_.kinds.push_back(SegmentKind::CubicTo);
    data_.points.push_back(c1);
    data_.points.push_back(c2);
    data_.points.push_back(p);
  }
  current_ = p;
}

void PathBuilder::close() {
  // Repeated closes collapse into one; a close on an empty path records nothing but still returns
  // the current point to the start.
  if (!data_.kinds.empty() && data_.kinds.back() != SegmentKind::Close) {
    data_.kinds.push_back(SegmentKind::Close);
  }
  current_ = start_;
}

PathData PathBuilder::finish() {
  // A move that nothing was drawn after adds no outline, so it is dropped with its point.
  if (!data_.kinds.empty() && data_.kinds.back() == SegmentKind::MoveTo) {
    data_.kinds.pop_back();
    data_.points.pop_back();
  }
  // Exact sizes: the builder's spare room would stay allocated in the document.
  PathData out{{data_.kinds.begin(), data_.kinds.end()},
               {data_.points.begin(), data_.points.end()}};
  data_.kinds.clear();
  data_.points.clear();
  return out;
}

namespace {

double vector_angle(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

} // namespace

void PathBuilder::arc_to(double rx, double ry, double x_axis_rotation_deg, bool large_arc,
                         bool sweep, Vec2 p) {
  // An arc whose ends coincide is omitted entirely.
  const Vec2 p0 = current_;
  if (p0 == p) {
    return;
  }
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  // A zero radius makes the arc a straight line to its end.
  if (rx == 0.0 || ry == 0.0) {
    line_to(p);
    return;
  }
  // The half chord is rotated into the ellipse's own axes as (x1, y1); the angle is reduced below
  // 360 degrees first.
  const double phi = std::fmod(x_axis_rotation_deg, 360.0) * std::numbers::pi / 180.0;
  const double cs = std::cos(phi);
  const double sn = std::sin(phi);
  const double hx = (p0.x - p.x) / 2.0;
  const double hy = (p0.y - p.y) / 2.0;
  const double x1 = cs * hx + sn * hy;
  const double y1 = -sn * hx + cs * hy;
  // lambda above 1 means the radii cannot span the chord, so both are scaled by sqrt(lambda): rx =
  // ry = 1 from (0,0) to (4,0) gives lambda 4 and radii 2.
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1.0) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // fmax absorbs num rounding slightly below zero after that scaling; a zero den puts the centre
  // at the chord's midpoint.
  double coef = den > 0.0 ? std::sqrt(std::fmax(0.0, num / den)) : 0.0;
  // Of the two possible centres, the flags pick one: the sign flips when large_arc equals sweep.
  if (large_arc == sweep) {
    coef = -coef;
  }
  const double cxp = coef * rx * y1 / ry;
  const double cyp = -coef * ry * x1 / rx;
  const double cx = cs * cxp - sn * cyp + (p0.x + p.x) / 2.0;
  const double cy = sn * cxp + cs * cyp + (p0.y + p.y) / 2.0;
  const double ux = (x1 - cxp) / rx;
  const double uy = (y1 - cyp) / ry;
  const double vx = (-x1 - cxp) / rx;
  const double vy = (-y1 - cyp) / ry;
  // theta is the start angle and delta the swept angle on the unit circle the ellipse maps to;
  // delta is then forced to the direction sweep asks for.
  const double theta = vector_angle(1.0, 0.0, ux, uy);
  double delta = vector_angle(ux, uy, vx, vy);
  if (!sweep && delta > 0.0) {
    delta -= 2.0 * std::numbers::pi;
  } else if (sweep && delta < 0.0) {
    delta += 2.0 * std::numbers::pi;
  }
  // Extreme inputs can overflow to infinity or NaN; the arc then degrades to a line to its end.
  if (!std::isfinite(delta) || !std::isfinite(theta) || !std::isfinite(cx) || !std::isfinite(cy)) {
    line_to(p);
    return;
  }
  // At most 90 degrees per cubic; the 1e-7 keeps an arc of exactly 90 or 180 degrees from gaining
  // a piece through rounding. Example: delta = pi gives 2 pieces and k = 4/3 tan(pi/8), about
  // 0.552.
  const int pieces =
      std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2.0) - 1e-7)));
  const double step = delta / pieces;
  const double k = 4.0 / 3.0 * std::tan(step / 4.0);
  // Takes a unit-circle point to the ellipse: scaled by rx and ry, rotated by phi, moved to the
  // centre.
  const auto map = [&](double ex, double ey) {
    return Vec2{cx + rx * cs * ex - ry * sn * ey, cy + rx * sn * ex + ry * cs * ey};
  };
  double t1 = theta;
  for (int i = 0; i < pieces; ++i) {
    const double t2 = t1 + step;
    const double c1x = std::cos(t1) - k * std::sin(t1);
    const double c1y = std::sin(t1) + k * std::cos(t1);
    const double c2x = std::cos(t2) + k * std::sin(t2);
    const double c2y = std::sin(t2) - k * std::cos(t2);
    // The last piece ends exactly on p, so rounding in the angles cannot shift the path's
    // endpoint.
    const Vec2 end = i + 1 == pieces ? p : map(std::cos(t2), std::sin(t2));
    cubic_to(map(c1x, c1y), map(c2x, c2y), end);
    t1 = t2;
  }
}

namespace {

bool is_command(char c) {
  switch (c) {
  case 'M':
  case 'm':
  case 'L':
  case 'l':
  case 'H':
  case 'h':
  case 'V':
  case 'v':
  case 'C':
  case 'c':
  case 'S':
  case 's':
  case 'Q':
  case 'q':
  case 'T':
  case 't':
  case 'A':
  case 'a':
  case 'Z':
  case 'z':
    return true;
  default:
    return false;
  }
}

} // namespace

void parse_path_data(std::string_view d, PathBuilder& out) {
  Scanner s{d};
  char command = '\0';
  char previous = '\0'; // the command of the segment before, for the smooth curves
  Vec2 last_control;    // the second control point of the segment before
  bool first = true;

  s.skip_spaces();
  // The loop also ends once the builder's budget is spent.
  while (!s.at_end() && out.within_budget()) {
    // Without a letter the previous command repeats for another set of numbers, as in "L 1 1 2 2".
    if (is_command(s.peek())) {
      command = s.peek();
      ++s.pos;
      s.skip_spaces();
    } else if (command == '\0' || command == 'Z' || command == 'z') {
      return; // numbers with no command to repeat
    }
    // The data must begin with a move; otherwise nothing is read.
    if (first && command != 'M' && command != 'm') {
      return;
    }
    first = false;
    const bool rel = command >= 'a' && command <= 'z';
    // All coordinates of one relative segment, controls included, count from the point before that
    // segment.
    const Vec2 cur = out.current();
    const auto pt = [&](double x, double y) {
      return rel ? Vec2{cur.x + x, cur.y + y} : Vec2{x, y};
    };
    // A separator is skipped only after a number was read, so a failure leaves the scanner where
    // it stopped.
    const auto num = [&]() {
      const auto v = s.number();
      if (v) {
        s.skip_separator();
      }
      return v;
    };
    const char upper = static_cast<char>(rel ? command - 'a' + 'A' : command);
    Vec2 control = cur;
    switch (upper) {
    case 'Z':
      out.close();
      s.skip_spaces();
      break;
    case 'M':
    case 'L': {
      const auto x = num();
      const auto y = x ? num() : std::nullopt;
      if (!y) {
        return;
      }
      if (upper == 'M') {
        out.move_to(pt(*x, *y));
        // Example: "m 1 1 2 2" is a move to (1,1) and then a relative line to (3,3).
        command = rel ? 'l' : 'L'; // pairs after a move are lines
      } else {
        out.line_to(pt(*x, *y));
      }
      break;
    }
    case 'H': {
      const auto x = num();
      if (!x) {
        return;
      }
      out.line_to({rel ? cur.x + *x : *x, cur.y});
      break;
    }
    case 'V': {
      const auto y = num();
      if (!y) {
        return;
      }
      out.line_to({cur.x, rel ? cur.y + *y : *y});
      break;
    }
    case 'C':
    case 'S': {
      double v[6];
      const int need = upper == 'C' ? 6 : 4;
      for (int i = 0; i < need; ++i) {
        const auto n = num();
        if (!n) {
          return;
        }
        v[i] = *n;
      }
      Vec2 c1;
      if (upper == 'C') {
        c1 = pt(v[0], v[1]);
      } else {
        // S reflects the previous cubic's second control about the current point; after any other
        // command its first control is the current point itself. T does the same with quadratic
        // controls.
        const bool smooth = previous == 'C' || previous == 'S';
        c1 = smooth ? Vec2{2 * cur.x - last_control.x, 2 * cur.y - last_control.y} : cur;
      }
      const int o = upper == 'C' ? 2 : 0;
      control = pt(v[o], v[o + 1]);
      out.cubic_to(c1, control, pt(v[o + 2], v[o + 3]));
      break;
    }
    case 'Q':
    case 'T': {
      double v[4];
      const int need = upper == 'Q' ? 4 : 2;
      for (int i = 0; i < need; ++i) {
        const auto n = num();
        if (!n) {
          return;
        }
        v[i] = *n;
      }
      if (upper == 'Q') {
        control = pt(v[0], v[1]);
      } else {
        const bool smooth = previous == 'Q' || previous == 'T';
        control = smooth ? Vec2{2 * cur.x - last_control.x, 2 * cur.y - last_control.y} : cur;
      }
      const int o = upper == 'Q' ? 2 : 0;
      out.quad_to(control, pt(v[o], v[o + 1]));
      break;
    }
    case 'A': {
      const auto rx = num();
      const auto ry = rx ? num() : std::nullopt;
      const auto rot = ry ? num() : std::nullopt;
      if (!rot) {
        return;
      }
      // Flags are single digits and separators around them are optional, so "a 5 5 0 1120 20"
      // gives flags 1 and 1 and an end offset of (20,20).
      const auto large = s.flag();
      if (!large) {
        return;
      }
      s.skip_separator();
      const auto sweep = s.flag();
      if (!sweep) {
        return;
      }
      s.skip_separator();
      const auto x = num();
      const auto y = x ? num() : std::nullopt;
      if (!y) {
        return;
      }
      out.arc_to(*rx, *ry, *rot, *large, *sweep, pt(*x, *y));
      break;
    }
    default:
      return;
    }
    // Reached only for completed segments; non-curve commands store the current point as control,
    // which smooth forms never use because previous then no longer matches.
    previous = upper;
    last_control = control;
  }
}

} // namespace plantora::importing
