/*
 * Carries out each Painter call on the Dear ImGui draw list given at construction, converting Vec2
 * and Rgba to ImGui's types. Shapes too big for one 16-bit-indexed primitive are split: long
 * polylines into overlapping pieces, large convex fills into a triangle fan, and large meshes into
 * chunks of corners that share no vertices. Text uses the face proportional_font_of_size returns
 * for its exact size, or the default font when that returns null. face_for caches the last lookup
 * so that runs of same-sized text look up only once.
 */
#include "ui/paint/imdrawlist_painter.hpp"

#include "ui/theme/fonts.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace plantora::ui {
namespace {

// With 16-bit indices one primitive must stay below 65536 vertices; a thick smoothed polyline
// takes up to four per point, so long outlines are emitted in pieces of this many points.
constexpr std::size_t POLYLINE_CHUNK = 8192;
// Most points triangles_filled writes against one base index. It stays below the 65536 vertices a
// 16-bit index can reach.
constexpr std::size_t MESH_VERTEX_CHUNK = 60000;

// Colours stay unmultiplied, as Painter defines them.
ImU32 col(Rgba c) {
  return IM_COL32(c.r, c.g, c.b, c.a);
}
ImVec2 im(Vec2 v) {
  return {v.x, v.y};
}

} // namespace

// ImGui::GetFont needs a current ImGui context, so a painter made without a font must be made
// while one exists.
ImDrawListPainter::ImDrawListPainter(ImDrawList* list, ImFont* font)
    : list_(list), font_(font != nullptr ? font : ImGui::GetFont()) {}

// Text of a size the atlas holds a face for is drawn with that face: a face scaled down from
// another size blurs small text. The last size's face is kept, as names share one size.
ImFont* ImDrawListPainter::face_for(float size) {
  // Sizes are compared exactly, so only a new size triggers a lookup. face_size_ starts at -1, so
  // the first call always looks up.
  if (size != face_size_) {
    ImFont* exact = proportional_font_of_size(size);
    // Without a face of this exact size, the default font is used and AddText scales it to the
    // size.
    face_ = exact != nullptr ? exact : font_;
    face_size_ = size;
  }
  return face_;
}

void ImDrawListPainter::rect_filled(const ScreenRect& r, float rounding, Rgba fill) {
  list_->AddRectFilled(im(r.min), im(r.max), col(fill), rounding);
}

// Flags 0 rounds every corner by `rounding`.
void ImDrawListPainter::rect_stroke(const ScreenRect& r, float rounding, float width, Rgba stroke) {
  list_->AddRect(im(r.min), im(r.max), col(stroke), rounding, 0, width);
}

void ImDrawListPainter::line(Vec2 a, Vec2 b, float width, Rgba stroke) {
  list_->AddLine(im(a), im(b), col(stroke), width);
}

void ImDrawListPainter::polyline(std::span<const Vec2> points, bool closed, float width,
                                 Rgba stroke) {
  // Fewer than two points make no segment, so nothing is drawn.
  if (points.size() < 2) {
    return;
  }
  // The reinterpret_cast relies on Vec2 being laid out as ImVec2. The assert checks only the size.
  static_assert(sizeof(Vec2) == sizeof(ImVec2));
  const auto* pts = reinterpret_cast<const ImVec2*>(points.data());
  if (points.size() <= POLYLINE_CHUNK) {
    list_->AddPolyline(pts, static_cast<int>(points.size()), col(stroke),
                       closed ? ImDrawFlags_Closed : ImDrawFlags_None, width);
    return;
  }
  // Pieces share their end points so the outline stays connected.
  for (std::size_t start = 0; start + 1 < points.size(); start += POLYLINE_CHUNK - 1) {
    // Each piece begins on the previous piece's last point. For example, 20000 points go as starts
    // 0, 8191 and 16382 with counts 8192, 8192 and 3618, and 3618 points reach index 19999.
    const std::size_t count = std::min(POLYLINE_CHUNK, points.size() - start);
    // Every piece is drawn open, because no single piece holds both the first and the last point.
    list_->AddPolyline(pts + start, static_cast<int>(count), col(stroke), ImDrawFlags_None, width);
  }
  if (closed) {
    // The closing segment is a separate line from the last point back to the first.
    list_->AddLine(pts[points.size() - 1], pts[0], col(stroke), width);
  }
}

void ImDrawListPainter::convex_filled(std::span<const Vec2> points, Rgba fill) {
  // Fewer than three points enclose no area.
  if (points.size() < 3) {
    return;
  }
  if (points.size() <= POLYLINE_CHUNK) {
    list_->AddConvexPolyFilled(reinterpret_cast<const ImVec2*>(points.data()),
                               static_cast<int>(points.size()), col(fill));
    return;
  }
  // Larger polygons become a fan around point 0: n points give n-2 triangles. For example, 10000
  // points give 9998 triangles and 29994 indices, drawn by triangles_filled without edge
  // smoothing.
  std::vector<std::uint32_t> fan;
  fan.reserve((points.size() - 2) * 3);
  for (std::uint32_t i = 1; i + 1 < points.size(); ++i) {
    fan.insert(fan.end(), {0, i, i + 1});
  }
  triangles_filled(points, fan, fill);
}

void ImDrawListPainter::triangles_filled(std::span<const Vec2> points,
                                         std::span<const std::uint32_t> indices, Rgba fill) {
  // Trailing indices that do not make a full triple are ignored.
  const std::size_t tri_count = indices.size() / 3;
  if (tri_count == 0) {
    return;
  }
  const ImU32 c = col(fill);
  // Every vertex samples the atlas's white pixel, so the flat colour comes through the texture
  // unchanged.
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  if (points.size() <= MESH_VERTEX_CHUNK) {
    // One out-of-range index abandons the whole call before anything is reserved, so a bad mesh
    // draws nothing.
    for (std::uint32_t index : indices.first(tri_count * 3)) {
      if (index >= points.size()) {
        return;
      }
    }
    list_->PrimReserve(static_cast<int>(tri_count * 3), static_cast<int>(points.size()));
    // Indices are offset by the list's current vertex index, where this call's vertices begin.
    const auto base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
    for (Vec2 p : points) {
      list_->PrimWriteVtx(im(p), uv, c);
    }
    for (std::uint32_t index : indices.first(tri_count * 3)) {
      list_->PrimWriteIdx(static_cast<ImDrawIdx>(base + index));
    }
    return;
  }
  // Too many points to index from one base: write each triangle's own corners, in pieces.
  const std::size_t per_chunk = MESH_VERTEX_CHUNK / 3;
  // Each chunk takes at most 20000 triangles, which is 60000 vertices at three per triangle. For
  // example, 45000 triangles go as 20000, 20000 and 5000.
  for (std::size_t first = 0; first < tri_count; first += per_chunk) {
    const std::size_t n = std::min(per_chunk, tri_count - first);
    list_->PrimReserve(static_cast<int>(n * 3), static_cast<int>(n * 3));
    for (std::size_t t = first; t < first + n; ++t) {
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t index = indices[t * 3 + k];
        // Here an out-of-range index does not abort the call: it becomes a default Vec2.
        const Vec2 p = index < points.size() ? points[index] : Vec2{};
        // Each corner is a new vertex. Its index is the current vertex index, read before
        // PrimWriteVtx advances it.
        list_->PrimWriteIdx(static_cast<ImDrawIdx>(list_->_VtxCurrentIdx));
        list_->PrimWriteVtx(im(p), uv, c);
      }
    }
  }
}

void ImDrawListPainter::circle_filled(Vec2 center, float radius, Rgba fill) {
  list_->AddCircleFilled(im(center), radius, col(fill));
}

void ImDrawListPainter::ring(Vec2 center, float radius, float width, Rgba stroke) {
  // A segment count of 0 lets ImGui choose how many segments to use for the radius.
  list_->AddCircle(im(center), radius, col(stroke), 0, width);
}

void ImDrawListPainter::text_centered(Vec2 center, float size, Rgba color, std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  ImFont* font = face_for(size);
  // Measuring with the same face and size used for drawing keeps the centring true. FLT_MAX turns
  // off wrapping.
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
  list_->AddText(font, size, ImVec2(center.x - extent.x * 0.5f, center.y - extent.y * 0.5f),
                 col(color), begin, end);
}

void ImDrawListPainter::text(Vec2 top_left, float size, Rgba color, std::string_view text) {
  list_->AddText(face_for(size), size, im(top_left), col(color), text.data(),
                 text.data() + text.size());
}

void ImDrawListPainter::image(TextureId texture, const ScreenRect& r, Vec2 uv_min, Vec2 uv_max,
                              Rgba tint) {
  // The integer TextureId is converted to ImGui's texture handle type.
  list_->AddImage(reinterpret_cast<ImTextureID>(texture), im(r.min), im(r.max), im(uv_min),
                  im(uv_max), col(tint));
}

} // namespace plantora::ui
