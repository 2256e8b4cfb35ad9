#include "imaging/embedded_pictures.hpp"

#include "imaging/picture_header.hpp"
#include "imaging/pixel_limits.hpp"
#include "importing/svg_reader.hpp"
#include "util/ascii_case.hpp"
#include "util/hex_digit.hpp"

#include <pugixml.hpp>

#include <cmath>
#include <map>

namespace plantora::imaging {

namespace {

// An embedded SVG may embed pictures again; deeper than this is refused.
constexpr int max_nesting = 8;
// Entity references may expand to no more than this beyond the file's own size, in all, so a
// billion laughs stays small.
constexpr std::size_t entity_allowance = 1024 * 1024;

using Result = std::expected<void, std::string>;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::size_t find_nocase(std::string_view text, std::string_view word, std::size_t from) {
  for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && util::ascii_lower(text[i + k]) == word[k]) {
      ++k;
    }
    if (k == word.size()) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && util::hex_digit_value(text[i + 1]) >= 0 &&
        util::hex_digit_value(text[i + 2]) >= 0) {
      out += static_cast<char>(util::hex_digit_value(text[i + 1]) * 16 +
                               util::hex_digit_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 26;
  }
  if (c >= '0' && c <= '9') {
    return c - '0' + 52;
  }
  return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Forgiving base64, as renderers read it: white space is skipped and decoding ends at "=".
std::optional<std::string> base64_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (is_space(c)) {
      continue;
    }
    if (c == '=') {
      break;
    }
    const int v = base64_value(c);
    if (v < 0) {
      return std::nullopt;
    }
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>(bits >> 8 & 0xff);
      out += static_cast<char>(bits & 0xff);
      bits = 0;
      count = 0;
    }
  }
  if (count == 2) {
    out += static_cast<char>(bits >> 4);
  } else if (count == 3) {
    out += static_cast<char>(bits >> 10);
    out += static_cast<char>(bits >> 2 & 0xff);
  }
  return out;
}

// The bytes a data: URL carries; none when it has no "," or broken base64.
std::optional<std::string> data_url_payload(std::string_view url) {
  const std::size_t comma = url.find(',');
  if (comma == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view header = url.substr(5, comma - 5); // after "data:"
  while (!header.empty() && is_space(header.back())) {
    header.remove_suffix(1);
  }
  const std::string payload = percent_decoded(url.substr(comma + 1));
  const bool base64 = header.size() >= 7 &&
                      find_nocase(header, ";base64", header.size() - 7) != std::string_view::npos;
  if (base64) {
    return base64_decoded(payload);
  }
  return payload;
}

class Checker {
public:
  Result document(std::string_view svg, int depth) {
    // Most files embed nothing: without "data:" or an entity that could spell it, no parse.
    if (find_nocase(svg, "data:", 0) == std::string_view::npos &&
        svg.find("<!ENTITY") == std::string_view::npos) {
      return {};
    }
    if (depth > max_nesting) {
      return std::unexpected(std::string("embedded pictures nested too deep"));
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(svg.data(), svg.size(), pugi::parse_default | pugi::parse_doctype)) {
      // Its pictures cannot be told apart from its text here: refused should it name any.
      if (find_nocase(svg, "data:", 0) != std::string_view::npos) {
        return std::unexpected(std::string("embedded picture of unreadable size"));
      }
      return {};
    }
    std::map<std::string, std::string, std::less<>> entities;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
      if (n.type() == pugi::node_doctype) {
        read_entities(n.value(), entities);
      }
    }
    if (depth == 0) {
      entity_budget_ = svg.size() + entity_allowance; // embedded documents share it
    }
    Result result;
    walk(doc, entities, depth, result);
    return result;
  }

private:
  // General entities declared in the internal subset, the first declaration of a name winning.
  static void read_entities(std::string_view dtd,
                            std::map<std::string, std::string, std::less<>>& out) {
    std::size_t at = 0;
    while ((at = dtd.find("<!ENTITY", at)) != std::string_view::npos) {
      at += 8;
      auto skip = [&] {
        while (at < dtd.size() && is_space(dtd[at])) {
          ++at;
        }
      };
      skip();
      if (at < dtd.size() && dtd[at] == '%') {
        continue; // parameter entities do not reach the document's text
      }
      const std::size_t name_start = at;
      while (at < dtd.size() && !is_space(dtd[at]) && dtd[at] != '"' && dtd[at] != '\'') {
        ++at;
      }
      const std::string_view name = dtd.substr(name_start, at - name_start);
      skip();
      if (at >= dtd.size() || (dtd[at] != '"' && dtd[at] != '\'')) {
        continue; // external: never loaded
      }
      const std::size_t end = dtd.find(dtd[at], at + 1);
      if (end == std::string_view::npos) {
        return;
      }
      out.emplace(std::string(name), std::string(dtd.substr(at + 1, end - at - 1)));
      at = end + 1;
    }
  }

  // The text with character and entity references replaced, as the renderer's XML parser does.
  bool expand(std::string_view text,
              const std::map<std::string, std::string, std::less<>>& entities, int depth,
              std::string& out) {
    std::size_t i = 0;
    while (i < text.size()) {
      const std::size_t amp = text.find('&', i);
      out.append(text.substr(i, amp == std::string_view::npos ? amp : amp - i));
      if (out.size() > entity_budget_) {
        return false;
      }
      if (amp == std::string_view::npos) {
        return true;
      }
      // A reference is a short name or number; looking no further keeps many lone "&" linear.
      const std::size_t semi = text.substr(amp, 64).find(';');
      if (semi == std::string_view::npos) {
        out += '&';
        i = amp + 1;
        continue;
      }
      const std::string_view ref = text.substr(amp + 1, semi - 1);
      if (ref.starts_with('#')) {
        const bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
        std::uint32_t code = 0;
        for (std::size_t k = hex ? 2 : 1; k < ref.size() && code < 0x110000; ++k) {
          code = code * (hex ? 16 : 10) +
                 static_cast<std::uint32_t>(std::max(0, util::hex_digit_value(ref[k])));
        }
        // Only ASCII can spell a URL's scheme and base64; anything else stands as one byte.
        out += code < 0x80 ? static_cast<char>(code) : '?';
      } else if (const auto e = entities.find(ref); e != entities.end() && depth < max_nesting) {
        if (!expand(e->second, entities, depth + 1, out)) {
          return false;
        }
      } else {
        out.append(text.substr(amp, semi + 1));
      }
      i = amp + semi + 1;
    }
    return true;
  }

  // Iterative: a deeply nested document must not exhaust the stack.
  void walk(const pugi::xml_document& doc,
            const std::map<std::string, std::string, std::less<>>& entities, int depth,
            Result& result) {
    pugi::xml_node n = doc.first_child();
    while (n && result) {
      if (n.type() == pugi::node_element) {
        for (pugi::xml_attribute a = n.first_attribute(); a && result; a = a.next_attribute()) {
          result = text(a.value(), true, entities, depth);
        }
      } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
        // Style sheets can import and refer to URLs; other text is only drawn.
        if (std::string_view(n.parent().name()).ends_with("style")) {
          result = text(n.value(), false, entities, depth);
        }
      }
      if (n.first_child()) {
        n = n.first_child();
        continue;
      }
      while (n && !n.next_sibling()) {
        n = n.parent();
      }
      if (n) {
        n = n.next_sibling();
      }
    }
  }

  Result text(std::string_view value, bool attribute,
              const std::map<std::string, std::string, std::less<>>& entities, int depth) {
    std::string expanded;
    if (!entities.empty() && value.find('&') != std::string_view::npos) {
      if (!expand(value, entities, 0, expanded)) {
        return std::unexpected(std::string("entities expand too far"));
      }
      entity_budget_ -= expanded.size();
      value = expanded;
    }
    std::size_t at = 0;
    while ((at = find_nocase(value, "data:", at)) != std::string_view::npos) {
      std::size_t before = at;
      while (before > 0 && is_space(value[before - 1])) {
        --before;
      }
      const char opener = before == 0 ? '\0' : value[before - 1];
      std::size_t end = std::string_view::npos;
      if (opener == '"' || opener == '\'') {
        end = value.find(opener, at);
      } else if (opener == '(') {
        end = value.find(')', at);
      } else if (!(opener == '\0' && attribute)) {
        at += 5; // a word in text, not a URL
        continue;
      }
      const std::string_view u = value.substr(at, end == std::string_view::npos ? end : end - at);
      if (auto checked = url(u, depth); !checked) {
        return checked;
      }
      at += u.size();
    }
    return {};
  }

  Result url(std::string_view u, int depth) {
    const auto payload = data_url_payload(u);
    if (!payload) {
      return std::unexpected(std::string("embedded picture of unreadable size"));
    }
    if (has_raster_signature(*payload)) {
      const auto size = raster_header_size(*payload);
      if (!size) {
        return std::unexpected(std::string("embedded picture of unreadable size"));
      }
      return count(size->width, size->height);
    }
    std::string_view rest = *payload;
    if (rest.starts_with("\xef\xbb\xbf")) {
      rest.remove_prefix(3);
    }
    while (!rest.empty() && is_space(rest.front())) {
      rest.remove_prefix(1);
    }
    if (!rest.starts_with("<")) {
      return std::unexpected(std::string("embedded picture of unknown kind"));
    }
    const auto size = importing::svg_document_size(rest);
    if (!size) {
      return std::unexpected(std::string("embedded picture of unreadable size"));
    }
    const double w = std::ceil(size->width);
    const double h = std::ceil(size->height);
    if (!(w <= static_cast<double>(max_picture_side)) ||
        !(h <= static_cast<double>(max_picture_side))) {
      return too_large(w, h);
    }
    if (auto counted = count(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
        !counted) {
      return counted;
    }
    return document(rest, depth + 1);
  }

  static Result too_large(double w, double h) {
    const auto whole = [](double v) {
      return std::to_string(static_cast<std::uint64_t>(std::fmin(v, 1e18)));
    };
    return std::unexpected("embedded picture too large (" + whole(w) + " x " + whole(h) +
                           " pixels)");
  }

  Result count(std::uint64_t w, std::uint64_t h) {
    if (!pixel_buffer_bytes(w, h, 4)) {
      return too_large(static_cast<double>(w), static_cast<double>(h));
    }
    pixels_ += w * h;
    if (pixels_ > max_picture_pixels) {
      return std::unexpected("embedded pictures too large (more than " +
                             std::to_string(max_picture_pixels) + " pixels together)");
    }
    return {};
  }

  std::uint64_t pixels_ = 0;
  std::size_t entity_budget_ = 0; // bytes entity expansion may still produce
};

} // namespace

std::expected<void, std::string> check_embedded_pictures(std::string_view svg) {
  return Checker().document(svg, 0);
}

} // namespace plantora::imaging
