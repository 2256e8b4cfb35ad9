#include "drawing/triangulate.hpp"

#include <cmath>
#include <cstddef>

namespace plantora::drawing {
namespace {

// Steps of the ear search allowed for one outline: a few milliseconds, far more than any drawn
// room needs; a larger outline is filled only in part.
constexpr std::size_t WORK_BUDGET = 2'000'000;

struct P {
  double x;
  double y;
};

double cross(P a, P b, P c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Inside or on the edge of the triangle a, b, c of orientation `sign`.
bool in_triangle(P p, P a, P b, P c, double sign) {
  return cross(a, b, p) * sign >= 0.0 && cross(b, c, p) * sign >= 0.0 &&
         cross(c, a, p) * sign >= 0.0;
}

} // namespace

std::vector<std::uint32_t> triangulate(std::span<const float> xy) {
  std::vector<std::uint32_t> out;
  triangulate(xy, out);
  return out;
}

void triangulate(std::span<const float> xy, std::vector<std::uint32_t>& out) {
  out.clear();
  const std::size_t count = xy.size() / 2;
  if (count < 3 || count > UINT32_MAX) {
    return;
  }

  // Working storage kept between calls: the canvas triangulates thousands of outlines a frame.
  thread_local std::vector<std::uint32_t> index;
  thread_local std::vector<P> pts;
  thread_local std::vector<std::size_t> prev, next;
  thread_local std::vector<char> reflex;
  index.clear();
  pts.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const P p{xy[2 * i], xy[2 * i + 1]};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      continue;
    }
    if (!pts.empty() && pts.back().x == p.x && pts.back().y == p.y) {
      continue;
    }
    pts.push_back(p);
    index.push_back(static_cast<std::uint32_t>(i));
  }
  while (pts.size() > 1 && pts.back().x == pts.front().x && pts.back().y == pts.front().y) {
    pts.pop_back();
    index.pop_back();
  }
  const std::size_t n = pts.size();
  if (n < 3) {
    return;
  }

  double area = 0.0;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    area += pts[j].x * pts[i].y - pts[i].x * pts[j].y;
  }
  if (!std::isfinite(area) || area == 0.0) {
    return;
  }
  const double sign = area > 0.0 ? 1.0 : -1.0;

  prev.resize(n);
  next.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  out.reserve((n - 2) * 3);

  // Only a reflex corner can lie inside an ear, so ears are tested against those alone.
  reflex.assign(n, 0);
  std::size_t reflex_count = 0;
  auto classify = [&](std::size_t i) {
    const bool r = cross(pts[prev[i]], pts[i], pts[next[i]]) * sign < 0.0;
    reflex_count += static_cast<std::size_t>(r) - static_cast<std::size_t>(reflex[i] != 0);
    reflex[i] = r;
  };
  for (std::size_t i = 0; i < n; ++i) {
    classify(i);
  }

  std::size_t remaining = n;
  std::size_t v = 0;
  std::size_t misses = 0; // vertices tried since the last cut
  bool relaxed = false;   // a full round found no clean ear: take convex corners as they come
  std::size_t work = 0;

  auto cut = [&](std::size_t at, bool emit) {
    if (emit) {
      out.insert(out.end(), {index[prev[at]], index[at], index[next[at]]});
    }
    next[prev[at]] = next[at];
    prev[next[at]] = prev[at];
    if (reflex[at] != 0) {
      --reflex_count;
      reflex[at] = 0;
    }
    classify(prev[at]);
    classify(next[at]);
    --remaining;
    misses = 0;
    relaxed = false;
    return next[at];
  };

  // Drop collinear corners and zero-width spikes first; each removal can expose another behind
  // it, so step back after one.
  for (std::size_t clean = 0; remaining >= 3 && clean < remaining;) {
    if (cross(pts[prev[v]], pts[v], pts[next[v]]) == 0.0) {
      const std::size_t back = prev[v];
      cut(v, false);
      v = back;
      clean = 0;
    } else {
      v = next[v];
      ++clean;
    }
  }
  if (remaining < 3) {
    return;
  }

  while (remaining > 3) {
    if (++work > WORK_BUDGET) {
      return;
    }
    const std::size_t a = prev[v], c = next[v];
    const double turn = cross(pts[a], pts[v], pts[c]) * sign;
    if (turn == 0.0) {
      // A collinear or doubled-back corner adds no area; drop it.
      v = cut(v, false);
      continue;
    }
    bool ear = turn > 0.0;
    if (ear && !relaxed && reflex_count > 0) {
      for (std::size_t w = next[c]; w != a; w = next[w]) {
        if (++work > WORK_BUDGET) {
          return;
        }
        if (reflex[w] == 0) {
          continue;
        }
        const P q = pts[w];
        const bool at_corner = (q.x == pts[a].x && q.y == pts[a].y) ||
                               (q.x == pts[v].x && q.y == pts[v].y) ||
                               (q.x == pts[c].x && q.y == pts[c].y);
        if (!at_corner && in_triangle(q, pts[a], pts[v], pts[c], sign)) {
          ear = false;
          break;
        }
      }
    }
    if (ear) {
      v = cut(v, true);
      continue;
    }
    v = c;
    if (++misses >= remaining) {
      if (relaxed) {
        // Not even a convex corner is left (a self-intersecting remainder): stop here.
        return;
      }
      relaxed = true;
      misses = 0;
    }
  }
  if (cross(pts[prev[v]], pts[v], pts[next[v]]) != 0.0) {
    out.insert(out.end(), {index[prev[v]], index[v], index[next[v]]});
  }
}

} // namespace plantora::drawing
