#include "ui/json_editor/json_text_edit.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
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

// The box keeps its own copy while focused; a text replaced from outside (a sync, an opened
// project) would be written back by its next keystroke, so the box lets go of the focus.
void release_if_replaced(ImGuiID id, const std::string& text) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  if (state == nullptr || ImGui::GetActiveID() != id || !state->TextAIsValid)
    return;
  const bool same = static_cast<std::size_t>(state->CurLenA) == text.size() &&
                    std::memcmp(state->TextA.Data, text.data(), text.size()) == 0;
  if (!same)
    ImGui::ClearActiveID();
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

// An unfocused box only counts the text's lines to size its scroll area and draws nothing (its
// text colour is transparent), so it is given line feeds alone instead of the whole text.
std::string& line_feeds(std::size_t lines) {
  static std::string feeds;
  feeds.assign(lines > 0 ? lines - 1 : 0, '\n');
  return feeds;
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
  const std::size_t from = cache.line_begin(static_cast<std::size_t>(first));
  json::JsonTokenScanner scan = cache.scanner_before(from);
  json::JsonTokenScanner::State before = scan.state();
  std::optional<json::JsonSection> section = scan.next();
  while (section && section->end <= from) {
    before = scan.state();
    section = scan.next();
  }
  cache.remember(before);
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

} // namespace

TextEditResult show_json_text_edit(const char* label, std::string& text, ImVec2 size,
                                   HighlightCache& cache) {
  const ImGuiID id = ImGui::GetID(label);
  release_if_replaced(id, text);
  ImVec4 text_colour = ImGui::GetStyleColorVec4(ImGuiCol_Text);
  const ImU32 cursor_colour = ImGui::GetColorU32(ImGuiCol_Text);
  text_colour.w = 0.0f;
  ImGui::PushStyleColor(ImGuiCol_Text, text_colour);
  // The box reports its cursor position for the input method; that is where ours goes.
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImVec2 ime_before = g.PlatformImePos;
  g.PlatformImePos = ImVec2(FLT_MAX, FLT_MAX);
  TextEditResult result;
  const bool whole = may_activate(id);
  if (!whole)
    cache.refresh(text);
  std::string& shown = whole ? text : line_feeds(cache.line_count());
  result.changed =
      ImGui::InputTextMultiline(label, &shown, size, ImGuiInputTextFlags_AllowTabInput) && whole;
  ImGui::PopStyleColor();
  const ImVec2 cursor = g.PlatformImePos;
  if (cursor.x == FLT_MAX)
    g.PlatformImePos = ime_before;
  result.focused = ImGui::GetActiveID() == id;

  ImGuiWindow* box = text_box_window(label, id);
  if (box == nullptr || !box->Active)
    return result;
  if (whole) // otherwise the box never saw the text, and the cache has it already
    cache.refresh(text);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGuiInputTextState* state = ImGui::GetInputTextState(id);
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
