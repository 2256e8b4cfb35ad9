#include "ui/json_editor/json_text_edit.hpp"

#include "ui/json_editor/edit_buffer.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

namespace plantora::ui::json_editor {

namespace {

ImU32 to_u32(drawing::Color c) {
  return IM_COL32(c.r, c.g, c.b, c.a);
}

// The child window the multi-line box scrolls in.
ImGuiWindow* text_box_window(const char* label, ImGuiID id) {
  ImGuiWindow* parent = ImGui::GetCurrentWindow();
  char name[512];
  ImFormatString(name, sizeof(name), "%s/%s_%08X", parent->Name, label, id);
  return ImGui::FindWindowByName(name);
}

// True when the box may take the focus this frame: it has it, or a click or key press may give it.
bool may_activate(ImGuiID id) {
  if (ImGui::GetActiveID() == id)
    return true;
  const ImGuiIO& io = ImGui::GetIO();
  for (const bool clicked : io.MouseClicked)
    if (clicked)
      return true;
  for (const float held : io.KeysDownDuration)
    if (held == 0.0f)
      return true;
  return io.InputQueueCharacters.Size > 0;
}

// An unfocused box draws nothing of its own (its text colour is transparent) and its size comes
// from the cache, so it is given an empty text instead of the whole one.
std::string& nothing() {
  static std::string empty;
  empty.clear();
  return empty;
}

struct Layout {
  ImFont* font;
  float size;
  float scale;
  ImVec2 origin; // where the first glyph of the text sits, scroll included
  ImVec4 clip;
};

// Glyph quads as the toolkit's own text drawing places them: x from the floored start,
// advanced unrounded; carriage returns take no room.
void paint_line(ImDrawList* dl, const Layout& at, std::string_view text, std::size_t begin,
                std::size_t end, float y, json::JsonTokenScanner& scan,
                std::optional<json::JsonSection>& section) {
  float x = at.origin.x;
  const char* base = text.data();
  std::size_t i = begin;
  while (i < end && x <= at.clip.z) {
    unsigned int c = static_cast<unsigned char>(base[i]);
    const std::size_t at_byte = i;
    if (c < 0x80) { // what the decoder gives for ASCII, without the call
      ++i;
    } else {
      const int len = ImTextCharFromUtf8(&c, base + i, base + end);
      i += static_cast<std::size_t>(std::max(len, 1));
    }
    if (c == '\r')
      continue;
    const ImFontGlyph* glyph = at.font->FindGlyph(static_cast<ImWchar>(c));
    if (glyph == nullptr)
      continue;
    while (section && section->end <= at_byte)
      section = scan.next();
    const drawing::Color colour =
        section ? json::json_token_color(section->kind) : drawing::Color{0, 0, 0, 0};
    const float x1 = x + glyph->X0 * at.scale;
    const float x2 = x + glyph->X1 * at.scale;
    if (glyph->Visible && colour.a != 0 && x1 <= at.clip.z && x2 >= at.clip.x) {
      dl->PrimReserve(6, 4);
      dl->PrimRectUV(ImVec2(x1, y + glyph->Y0 * at.scale), ImVec2(x2, y + glyph->Y1 * at.scale),
                     ImVec2(glyph->U0, glyph->V0), ImVec2(glyph->U1, glyph->V1), to_u32(colour));
    }
    x += glyph->AdvanceX * at.scale;
  }
}

void paint_text(ImDrawList* dl, const Layout& at, HighlightCache& cache) {
  const float line_h = at.size;
  const auto lines = static_cast<long long>(cache.line_count());
  const auto first =
      std::max(0LL, static_cast<long long>(std::floor((at.clip.y - at.origin.y) / line_h)));
  const auto last =
      std::min(lines - 1, static_cast<long long>(std::floor((at.clip.w - at.origin.y) / line_h)));
  if (first > last)
    return;
  const std::string_view text = cache.text();
  json::JsonTokenScanner scan = cache.scanner_at(cache.line_begin(static_cast<std::size_t>(first)));
  std::optional<json::JsonSection> section = scan.next();
  for (long long line = first; line <= last; ++line) {
    const auto l = static_cast<std::size_t>(line);
    paint_line(dl, at, text, cache.line_begin(l), cache.line_end(l),
               at.origin.y + static_cast<float>(line) * line_h, scan, section);
  }
}

// The cursor, drawn where and when the box would draw it with the text colour. `pos` is the
// cursor position the box reported for the input method this frame.
void paint_cursor(ImDrawList* dl, ImVec2 pos, float font_size, const ImGuiInputTextState& state,
                  ImU32 colour) {
  const bool visible = !ImGui::GetIO().ConfigInputTextCursorBlink || state.CursorAnim <= 0.0f ||
                       std::fmod(state.CursorAnim, 1.20f) <= 0.80f;
  if (!visible)
    return;
  const ImVec2 bottom(pos.x + 1.0f, pos.y + font_size);
  dl->AddLine(ImVec2(bottom.x, bottom.y - font_size + 0.5f), ImVec2(bottom.x, bottom.y - 1.5f),
              colour);
}

// Size of a box that shows the whole text without scrolling inside, with room for the cursor
// after the widest line and for a line feed typed this frame.
ImVec2 fitted_size(const HighlightCache& cache, ImVec2 at_least, const ImGuiWindow* box) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 pad = box != nullptr ? box->WindowPadding : style.WindowPadding;
  ImFont* font = ImGui::GetFont();
  const float advance = font->GetCharAdvance('0') * ImGui::GetFontSize() / font->FontSize;
  const float width = static_cast<float>(cache.widest_line_columns() + 2) * advance +
                      2.0f * (style.FramePadding.x + pad.x);
  const float height = static_cast<float>(cache.line_count() + 1) * ImGui::GetFontSize() +
                       2.0f * (style.FramePadding.y + pad.y);
  return ImVec2(std::max(at_least.x, width), std::max(at_least.y, height));
}

// Keeps the cursor in view of the scroll area around the box when it moved or the text changed;
// otherwise the area stays where the user scrolled it.
void follow_cursor(ImGuiID id, ImVec2 cursor, int index, std::size_t text_size) {
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID index_key = id + 1;
  const ImGuiID size_key = id + 2;
  const bool moved = memory->GetInt(index_key, -1) != index ||
                     memory->GetInt(size_key, -1) != static_cast<int>(text_size);
  memory->SetInt(index_key, index);
  memory->SetInt(size_key, static_cast<int>(text_size));
  if (!moved)
    return;
  const float room = 2.0f * ImGui::GetFontSize();
  ImGui::ScrollToRect(
      ImGui::GetCurrentWindow(),
      ImRect(cursor.x - room, cursor.y, cursor.x + room, cursor.y + ImGui::GetFontSize()),
      ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
}

} // namespace

TextEditResult show_json_text_edit(const char* label, std::string& text, ImVec2 min_size,
                                   HighlightCache& cache, const TextOrigin& origin) {
  const ImGuiID id = ImGui::GetID(label);
  const bool whole = may_activate(id);
  if (whole) {
    adopt_outside_text(id, text);
    forget_stale_undo(id, text);
  }
  cache.refresh(text, origin.patch, origin.revision);
  ImGuiWindow* box = text_box_window(label, id);
  const ImVec2 size = fitted_size(cache, min_size, box);
  ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  if (state != nullptr) // the box is as wide as its widest line: the area around it scrolls
    state->ScrollX = 0.0f;

  ImVec4 text_colour = ImGui::GetStyleColorVec4(ImGuiCol_Text);
  const ImU32 cursor_colour = ImGui::GetColorU32(ImGuiCol_Text);
  text_colour.w = 0.0f;
  ImGui::PushStyleColor(ImGuiCol_Text, text_colour);
  // The box reports its cursor position for the input method; that is where ours goes.
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImVec2 ime_before = g.PlatformImePos;
  g.PlatformImePos = ImVec2(FLT_MAX, FLT_MAX);
  TextEditResult result;
  result.changed = ImGui::InputTextMultiline(label, whole ? &text : &nothing(), size,
                                             ImGuiInputTextFlags_AllowTabInput) &&
                   whole;
  ImGui::PopStyleColor();
  const ImVec2 cursor = g.PlatformImePos;
  if (cursor.x == FLT_MAX)
    g.PlatformImePos = ime_before;
  result.focused = ImGui::GetActiveID() == id;
  state = ImGui::GetInputTextState(id);
  if (result.focused && state != nullptr && cursor.x != FLT_MAX)
    follow_cursor(id, cursor, state->Stb.cursor, text.size());

  box = text_box_window(label, id);
  if (box == nullptr || !box->Active)
    return result;
  if (result.changed)
    cache.refresh(text);
  const ImGuiStyle& style = ImGui::GetStyle();
  const bool scrolled_x =
      state != nullptr && (ImGui::GetActiveID() == id ||
                           ImGui::GetActiveID() == ImGui::GetWindowScrollbarID(box, ImGuiAxis_Y));
  Layout at;
  at.font = ImGui::GetFont();
  at.size = ImGui::GetFontSize();
  at.scale = at.size / at.font->FontSize;
  at.origin =
      ImVec2(std::floor(box->Pos.x + box->WindowPadding.x + style.FramePadding.x -
                        (scrolled_x ? state->ScrollX : 0.0f)),
             std::floor(box->Pos.y + box->WindowPadding.y + style.FramePadding.y - box->Scroll.y));
  const ImRect clip = box->InnerClipRect;
  at.clip = ImVec4(clip.Min.x, clip.Min.y, clip.Max.x, clip.Max.y);
  ImDrawList* dl = box->DrawList;
  dl->PushClipRect(clip.Min, clip.Max, false);
  paint_text(dl, at, cache);
  if (result.focused && state != nullptr && cursor.x != FLT_MAX)
    paint_cursor(dl, cursor, at.size, *state, cursor_colour);
  dl->PopClipRect();
  return result;
}

} // namespace plantora::ui::json_editor
