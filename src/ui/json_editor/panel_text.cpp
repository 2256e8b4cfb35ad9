#include "ui/json_editor/panel_text.hpp"

#include "util/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace plantora::ui::json_editor {

namespace {

// The connection's part of a written configuration: from its key to the end of the text.
std::string home_assistant_tail(const document::HomeAssistantConfig& ha) {
  document::FloorPlanConfig only;
  only.home_assistant = ha;
  auto text = only.to_json_pretty();
  if (!text)
    return {};
  const auto at = text->find("\"home_assistant\"");
  return at == std::string::npos ? std::string() : text->substr(at);
}

void append_escape(std::string& out, std::uint32_t unit) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4)
    out += hex[(unit >> shift) & 0xF];
}

// Length of the valid UTF-8 sequence at `i`, 0 when it is broken; `cp` gets its value.
std::size_t decode(std::string_view s, std::size_t i, std::uint32_t& cp) {
  char32_t value;
  std::size_t len;
  if (!util::decode_utf8_at(s, i, value, len))
    return 0;
  cp = value;
  return len;
}

// Index of the first character the text box cannot hold as it is, or npos.
std::size_t first_unsafe(std::string_view s) {
  constexpr std::uint64_t high = 0x8080808080808080ull;
  std::size_t i = 0;
  while (i < s.size()) {
    // Nearly all of a configuration is ASCII: 32 bytes are tested at a time.
    while (i + 32 <= s.size()) {
      std::uint64_t w[4];
      std::memcpy(w, s.data() + i, sizeof w);
      if (((w[0] | w[1] | w[2] | w[3]) & high) != 0)
        break;
      i += 32;
    }
    if (i + 8 <= s.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, s.data() + i, 8);
      if ((word & high) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t len = decode(s, i, cp);
    if (len == 0 || cp > 0xFFFF)
      return i;
    i += len;
  }
  return std::string::npos;
}

} // namespace

std::string mask_token(std::string text, const document::FloorPlanConfig& config) {
  if (!config.home_assistant || config.home_assistant->token.empty())
    return text;
  const std::string real = home_assistant_tail(*config.home_assistant);
  if (!real.empty() && text.ends_with(real)) {
    document::HomeAssistantConfig masked = *config.home_assistant;
    masked.token = TOKEN_MASK;
    text.replace(text.size() - real.size(), real.size(), home_assistant_tail(masked));
    return text;
  }
  // Not laid out as expected: write the whole text again from a masked copy.
  document::FloorPlanConfig copy = config;
  copy.home_assistant->token = TOKEN_MASK;
  auto rewritten = copy.to_json_pretty();
  return rewritten ? *rewritten : std::string("{}");
}

void keep_masked_token(document::FloorPlanConfig& read, const document::FloorPlanConfig& stored) {
  if (read.home_assistant && read.home_assistant->token == TOKEN_MASK && stored.home_assistant &&
      !stored.home_assistant->token.empty())
    read.home_assistant->token = stored.home_assistant->token;
}

std::string editor_safe_text(std::string text) {
  const std::size_t first = first_unsafe(text);
  if (first == std::string::npos)
    return text;
  std::size_t i = first;
  std::string out = text.substr(0, first);
  out.reserve(text.size() + 16);
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      out += text[i++];
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t len = decode(text, i, cp);
    if (len == 0) {
      util::append_utf8(out, 0xFFFD);
      ++i;
    } else if (cp > 0xFFFF) {
      append_escape(out, 0xD800 + ((cp - 0x10000) >> 10));
      append_escape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
      i += len;
    } else {
      out.append(text, i, len);
      i += len;
    }
  }
  return out;
}

document::ConfigTextForm panel_text_form() {
  return {.token_mask = TOKEN_MASK, .piece_filter = &editor_safe_text};
}

const document::TextPatch& panel_config_patch(document::Project& project, document::RoomSync& rooms,
                                              document::ConfigTextCache& cache) {
  const document::RoomSyncReport& report = rooms.sync(project);
  return cache.update(project.config(), &report);
}

} // namespace plantora::ui::json_editor
