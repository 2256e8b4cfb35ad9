/*
 * Keeps one off-screen picture per slot, drawn from its own ImDrawList. `holds` tells whether a
 * slot's picture still matches its area, key, framebuffer scale and font texture. If not, the
 * caller paints again through `begin`'s painter and then `finish` renders to a texture. `show`
 * then draws that texture into a target painter. Slots are created on demand.
 */
#include "ui/paint/draw_list_layer_cache.hpp"

namespace plantora::ui {

DrawListLayerCache::DrawListLayerCache() = default;
DrawListLayerCache::~DrawListLayerCache() = default;

DrawListLayerCache::Layer& DrawListLayerCache::layer(int slot) {
  // A negative slot is treated as slot 0. Example: slot 3 on an empty cache grows it to four
  // layers.
  const auto i = static_cast<std::size_t>(slot < 0 ? 0 : slot);
  if (i >= layers_.size()) {
    layers_.resize(i + 1);
  }
  return layers_[i];
}

bool DrawListLayerCache::holds(int slot, const ScreenRect& area, std::uint64_t key) {
  const Layer& l = layer(slot);
  const ImGuiIO& io = ImGui::GetIO();
  // The picture is in framebuffer pixels and its text in the atlas of its time.
  return l.texture != 0 && l.key == key && l.area == area &&
         l.framebuffer_scale.x == io.DisplayFramebufferScale.x &&
         l.framebuffer_scale.y == io.DisplayFramebufferScale.y && l.font_texture == io.Fonts->TexID;
}

Painter* DrawListLayerCache::begin(int slot, const ScreenRect& area, std::uint64_t key) {
  Layer& l = layer(slot);
  // Written negated so that NaN sizes are refused too.
  if (!(area.width() > 0.0f) || !(area.height() > 0.0f)) {
    return nullptr;
  }
  if (!l.list) {
    l.list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
  }
  l.list->_ResetForNewFrame();
  l.list->PushTextureID(ImGui::GetIO().Fonts->TexID);
  l.list->PushClipRect(ImVec2(area.min.x, area.min.y), ImVec2(area.max.x, area.max.y), false);
  l.painter.emplace(l.list.get());
  l.area = area;
  l.key = key;
  // The old picture is dropped, so `holds` fails until `finish` renders a new one.
  l.texture = 0;
  return &*l.painter;
}

bool DrawListLayerCache::finish(int slot) {
  Layer& l = layer(slot);
  // Without a matching `begin`, nothing is rendered.
  if (!l.painter) {
    return false;
  }
  l.painter.reset();
  // Pops in the reverse order of `begin`'s pushes.
  l.list->PopClipRect();
  l.list->PopTextureID();
  l.list->_PopUnusedDrawCmd();
  ImDrawList* lists[] = {l.list.get()};
  const ImGuiIO& io = ImGui::GetIO();
  ImDrawData data{};
  data.Valid = true;
  data.CmdLists = lists;
  data.CmdListsCount = 1;
  data.TotalVtxCount = l.list->VtxBuffer.Size;
  data.TotalIdxCount = l.list->IdxBuffer.Size;
  // With the area's corner as the display origin, its top-left lands at the texture's origin.
  data.DisplayPos = ImVec2(l.area.min.x, l.area.min.y);
  data.DisplaySize = ImVec2(l.area.width(), l.area.height());
  data.FramebufferScale = io.DisplayFramebufferScale;
  l.framebuffer_scale = io.DisplayFramebufferScale;
  l.font_texture = io.Fonts->TexID;
  l.texture = render_layer(slot, data);
  ++repaints_;
  return l.texture != 0;
}

void DrawListLayerCache::show(int slot, Painter& target) {
  const Layer& l = layer(slot);
  if (l.texture == 0) {
    return;
  }
  ++shown_;
  // An ImGui target gets the image added to its list directly; any other painter draws it with
  // full UVs and a white tint.
  if (auto* p = dynamic_cast<ImDrawListPainter*>(&target)) {
    add_picture(*p->list(), l.texture, l.area);
  } else {
    target.image(l.texture, l.area, {0.0f, 0.0f}, {1.0f, 1.0f}, Rgba{255, 255, 255, 255});
  }
}

void DrawListLayerCache::add_picture(ImDrawList& list, TextureId texture, const ScreenRect& area) {
  list.AddImage(reinterpret_cast<ImTextureID>(texture), ImVec2(area.min.x, area.min.y),
                ImVec2(area.max.x, area.max.y));
}

} // namespace plantora::ui
