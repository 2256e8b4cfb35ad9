/*
 * Declares the painter that turns Painter calls into calls on a Dear ImGui draw list it does not
 * own, picking a text face per size.
 */
#pragma once
// The painter of the running program: forwards to a Dear ImGui draw list.

#include "ui/paint/painter.hpp"

// Forward declarations keep imgui.h out of this header.
struct ImDrawList;
struct ImFont;

namespace plantora::ui {

class ImDrawListPainter final : public Painter {
public:
  // `font` defaults to the current font of the ImGui context.
  explicit ImDrawListPainter(ImDrawList* list, ImFont* font = nullptr);

  void rect_filled(const ScreenRect& r, float rounding, Rgba fill) override;
  void rect_stroke(const ScreenRect& r, float rounding, float width, Rgba stroke) override;
  void line(Vec2 a, Vec2 b, float width, Rgba stroke) override;
  void polyline(std::span<const Vec2> points, bool closed, float width, Rgba stroke) override;
  void convex_filled(std::span<const Vec2> points, Rgba fill) override;
  void triangles_filled(std::span<const Vec2> points, std::span<const std::uint32_t> indices,
                        Rgba fill) override;
  void circle_filled(Vec2 center, float radius, Rgba fill) override;
  void ring(Vec2 center, float radius, float width, Rgba stroke) override;
  void text_centered(Vec2 center, float size, Rgba color, std::string_view text) override;
  void text(Vec2 top_left, float size, Rgba color, std::string_view text) override;
  void image(TextureId texture, const ScreenRect& r, Vec2 uv_min, Vec2 uv_max, Rgba tint) override;

  // The draw list passed to the constructor, where every call is drawn.
  ImDrawList* list() const { return list_; }

private:
  ImFont* face_for(float size);

  ImDrawList* list_;
  // Face for text sizes the atlas has no face for; it is never null once constructed.
  ImFont* font_;
  // face_ and face_size_ cache face_for's last answer. The -1 start matches no real size.
  ImFont* face_ = nullptr;
  float face_size_ = -1.0f;
};

} // namespace plantora::ui
