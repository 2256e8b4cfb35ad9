/*
 * Turns the bytes of a response body into UTF-8 text. A leading byte order mark wins. Otherwise
 * the charset parameter of the content type is trimmed, lowercased and looked up in a sorted label
 * table that names an encoding. UTF-8, windows-1252, UTF-16, x-user-defined and the replacement
 * encoding are decoded here. Every other encoding goes to the system iconv under the name
 * iconv_name gives it, and an encoding iconv cannot open is read as UTF-8.
 */
#include "preview/body_text.hpp"

#include "util/ascii_case.hpp"
#include "util/utf8.hpp"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace plantora::preview {

namespace {

// Appended in place of each unit or sequence that the decoders here cannot map.
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Pairs a lowercase label, as it may appear in a charset parameter, with the encoding name that
// decode_body_text dispatches on.
struct Label {
  std::string_view label;
  std::string_view encoding;
};

// Sorted by label, so a binary search finds an entry.
constexpr auto LABELS = [] {
  // The array size must equal the number of entries, because a shorter list would leave empty
  // labels at the end, out of order for the lower_bound search. Labels compare as bytes, so '-'
  // sorts before digits and '_' after them, as in iso-8859-1 < iso8859-1 < iso_8859-1.
  std::array<Label, 228> t = {{
      {"866", "IBM866"},
      {"ansi_x3.4-1968", "windows-1252"},
      {"arabic", "ISO-8859-6"},
      {"ascii", "windows-1252"},
      {"asmo-708", "ISO-8859-6"},
      {"big5", "Big5"},
      {"big5-hkscs", "Big5"},
      {"chinese", "GBK"},
      {"cn-big5", "Big5"},
      {"cp1250", "windows-1250"},
      {"cp1251", "windows-1251"},
      {"cp1252", "windows-1252"},
      {"cp1253", "windows-1253"},
      {"cp1254", "windows-1254"},
      {"cp1255", "windows-1255"},
      {"cp1256", "windows-1256"},
      {"cp1257", "windows-1257"},
      {"cp1258", "windows-1258"},
      {"cp819", "windows-1252"},
      {"cp866", "IBM866"},
      {"csbig5", "Big5"},
      {"cseuckr", "EUC-KR"},
      {"cseucpkdfmtjapanese", "EUC-JP"},
      {"csgb2312", "GBK"},
      {"csibm866", "IBM866"},
      {"csiso2022jp", "ISO-2022-JP"},
      {"csiso2022kr", "replacement"},
      {"csiso58gb231280", "GBK"},
      {"csiso88596e", "ISO-8859-6"},
      {"csiso88596i", "ISO-8859-6"},
      {"csiso88598e", "ISO-8859-8"},
      {"csiso88598i", "ISO-8859-8-I"},
      {"csisolatin1", "windows-1252"},
      {"csisolatin2", "ISO-8859-2"},
      {"csisolatin3", "ISO-8859-3"},
      {"csisolatin4", "ISO-8859-4"},
      {"csisolatin5", "windows-1254"},
      {"csisolatin6", "ISO-8859-10"},
      {"csisolatin9", "ISO-8859-15"},
      {"csisolatinarabic", "ISO-8859-6"},
      {"csisolatincyrillic", "ISO-8859-5"},
      {"csisolatingreek", "ISO-8859-7"},
      {"csisolatinhebrew", "ISO-8859-8"},
      {"cskoi8r", "KOI8-R"},
      {"csksc56011987", "EUC-KR"},
      {"csmacintosh", "macintosh"},
      {"csshiftjis", "Shift_JIS"},
      {"csunicode", "UTF-16LE"},
      {"cyrillic", "ISO-8859-5"},
      {"dos-874", "windows-874"},
      {"ecma-114", "ISO-8859-6"},
      {"ecma-118", "ISO-8859-7"},
      {"elot_928", "ISO-8859-7"},
      {"euc-jp", "EUC-JP"},
      {"euc-kr", "EUC-KR"},
      {"gb18030", "gb18030"},
      {"gb2312", "GBK"},
      {"gb_2312", "GBK"},
      {"gb_2312-80", "GBK"},
      {"gbk", "GBK"},
      {"greek", "ISO-8859-7"},
      {"greek8", "ISO-8859-7"},
      {"hebrew", "ISO-8859-8"},
      {"hz-gb-2312", "replacement"},
      {"ibm819", "windows-1252"},
      {"ibm866", "IBM866"},
      {"iso-10646-ucs-2", "UTF-16LE"},
      {"iso-2022-cn", "replacement"},
      {"iso-2022-cn-ext", "replacement"},
      {"iso-2022-jp", "ISO-2022-JP"},
      {"iso-2022-kr", "replacement"},
      {"iso-8859-1", "windows-1252"},
      {"iso-8859-10", "ISO-8859-10"},
      {"iso-8859-11", "windows-874"},
      {"iso-8859-13", "ISO-8859-13"},
      {"iso-8859-14", "ISO-8859-14"},
      {"iso-8859-15", "ISO-8859-15"},
      {"iso-8859-16", "ISO-8859-16"},
      {"iso-8859-2", "ISO-8859-2"},
      {"iso-8859-3", "ISO-8859-3"},
      {"iso-8859-4", "ISO-8859-4"},
      {"iso-8859-5", "ISO-8859-5"},
      {"iso-8859-6", "ISO-8859-6"},
      {"iso-8859-6-e", "ISO-8859-6"},
      {"iso-8859-6-i", "ISO-8859-6"},
      {"iso-8859-7", "ISO-8859-7"},
      {"iso-8859-8", "ISO-8859-8"},
      {"iso-8859-8-e", "ISO-8859-8"},
      {"iso-8859-8-i", "ISO-8859-8-I"},
      {"iso-8859-9", "windows-1254"},
      {"iso-ir-100", "windows-1252"},
      {"iso-ir-101", "ISO-8859-2"},
      {"iso-ir-109", "ISO-8859-3"},
      {"iso-ir-110", "ISO-8859-4"},
      {"iso-ir-126", "ISO-8859-7"},
      {"iso-ir-127", "ISO-8859-6"},
      {"iso-ir-138", "ISO-8859-8"},
      {"iso-ir-144", "ISO-8859-5"},
      {"iso-ir-148", "windows-1254"},
      {"iso-ir-149", "EUC-KR"},
      {"iso-ir-157", "ISO-8859-10"},
      {"iso-ir-58", "GBK"},
      {"iso8859-1", "windows-1252"},
      {"iso8859-10", "ISO-8859-10"},
      {"iso8859-11", "windows-874"},
      {"iso8859-13", "ISO-8859-13"},
      {"iso8859-14", "ISO-8859-14"},
      {"iso8859-15", "ISO-8859-15"},
      {"iso8859-2", "ISO-8859-2"},
      {"iso8859-3", "ISO-8859-3"},
      {"iso8859-4", "ISO-8859-4"},
      {"iso8859-5", "ISO-8859-5"},
      {"iso8859-6", "ISO-8859-6"},
      {"iso8859-7", "ISO-8859-7"},
      {"iso8859-8", "ISO-8859-8"},
      {"iso8859-9", "windows-1254"},
      {"iso88591", "windows-1252"},
      {"iso885910", "ISO-8859-10"},
      {"iso885911", "windows-874"},
      {"iso885913", "ISO-8859-13"},
      {"iso885914", "ISO-8859-14"},
      {"iso885915", "ISO-8859-15"},
      {"iso88592", "ISO-8859-2"},
      {"iso88593", "ISO-8859-3"},
      {"iso88594", "ISO-8859-4"},
      {"iso88595", "ISO-8859-5"},
      {"iso88596", "ISO-8859-6"},
      {"iso88597", "ISO-8859-7"},
      {"iso88598", "ISO-8859-8"},
      {"iso88599", "windows-1254"},
      {"iso_8859-1", "windows-1252"},
      {"iso_8859-15", "ISO-8859-15"},
      {"iso_8859-1:1987", "windows-1252"},
      {"iso_8859-2", "ISO-8859-2"},
      {"iso_8859-2:1987", "ISO-8859-2"},
      {"iso_8859-3", "ISO-8859-3"},
      {"iso_8859-3:1988", "ISO-8859-3"},
      {"iso_8859-4", "ISO-8859-4"},
      {"iso_8859-4:1988", "ISO-8859-4"},
      {"iso_8859-5", "ISO-8859-5"},
      {"iso_8859-5:1988", "ISO-8859-5"},
      {"iso_8859-6", "ISO-8859-6"},
      {"iso_8859-6:1987", "ISO-8859-6"},
      {"iso_8859-7", "ISO-8859-7"},
      {"iso_8859-7:1987", "ISO-8859-7"},
      {"iso_8859-8", "ISO-8859-8"},
      {"iso_8859-8:1988", "ISO-8859-8"},
      {"iso_8859-9", "windows-1254"},
      {"iso_8859-9:1989", "windows-1254"},
      {"koi", "KOI8-R"},
      {"koi8", "KOI8-R"},
      {"koi8-r", "KOI8-R"},
      {"koi8-ru", "KOI8-U"},
      {"koi8-u", "KOI8-U"},
      {"koi8_r", "KOI8-R"},
      {"korean", "EUC-KR"},
      {"ks_c_5601-1987", "EUC-KR"},
      {"ks_c_5601-1989", "EUC-KR"},
      {"ksc5601", "EUC-KR"},
      {"ksc_5601", "EUC-KR"},
      {"l1", "windows-1252"},
      {"l2", "ISO-8859-2"},
      {"l3", "ISO-8859-3"},
      {"l4", "ISO-8859-4"},
      {"l5", "windows-1254"},
      {"l6", "ISO-8859-10"},
      {"l9", "ISO-8859-15"},
      {"latin1", "windows-1252"},
      {"latin2", "ISO-8859-2"},
      {"latin3", "ISO-8859-3"},
      {"latin4", "ISO-8859-4"},
      {"latin5", "windows-1254"},
      {"latin6", "ISO-8859-10"},
      {"logical", "ISO-8859-8-I"},
      {"mac", "macintosh"},
      {"macintosh", "macintosh"},
      {"ms932", "Shift_JIS"},
      {"ms_kanji", "Shift_JIS"},
      {"replacement", "replacement"},
      {"shift-jis", "Shift_JIS"},
      {"shift_jis", "Shift_JIS"},
      {"sjis", "Shift_JIS"},
      {"sun_eu_greek", "ISO-8859-7"},
      {"tis-620", "windows-874"},
      {"ucs-2", "UTF-16LE"},
      {"unicode", "UTF-16LE"},
      {"unicode-1-1-utf-8", "UTF-8"},
      {"unicode11utf8", "UTF-8"},
      {"unicode20utf8", "UTF-8"},
      {"unicodefeff", "UTF-16LE"},
      {"unicodefffe", "UTF-16BE"},
      {"us-ascii", "windows-1252"},
      {"utf-16", "UTF-16LE"},
      {"utf-16be", "UTF-16BE"},
      {"utf-16le", "UTF-16LE"},
      {"utf-8", "UTF-8"},
      {"utf8", "UTF-8"},
      {"visual", "ISO-8859-8"},
      {"windows-1250", "windows-1250"},
      {"windows-1251", "windows-1251"},
      {"windows-1252", "windows-1252"},
      {"windows-1253", "windows-1253"},
      {"windows-1254", "windows-1254"},
      {"windows-1255", "windows-1255"},
      {"windows-1256", "windows-1256"},
      {"windows-1257", "windows-1257"},
      {"windows-1258", "windows-1258"},
      {"windows-31j", "Shift_JIS"},
      {"windows-874", "windows-874"},
      {"windows-949", "EUC-KR"},
      {"x-cp1250", "windows-1250"},
      {"x-cp1251", "windows-1251"},
      {"x-cp1252", "windows-1252"},
      {"x-cp1253", "windows-1253"},
      {"x-cp1254", "windows-1254"},
      {"x-cp1255", "windows-1255"},
      {"x-cp1256", "windows-1256"},
      {"x-cp1257", "windows-1257"},
      {"x-cp1258", "windows-1258"},
      {"x-euc-jp", "EUC-JP"},
      {"x-gbk", "GBK"},
      {"x-mac-cyrillic", "x-mac-cyrillic"},
      {"x-mac-roman", "macintosh"},
      {"x-mac-ukrainian", "x-mac-cyrillic"},
      {"x-sjis", "Shift_JIS"},
      {"x-unicode20utf8", "UTF-8"},
      {"x-user-defined", "x-user-defined"},
      {"x-x-big5", "Big5"},
  }};
  return t;
}();

// The system converter's name for an encoding with no decoder of our own.
std::string_view iconv_name(std::string_view encoding) {
  // Listed names are replaced; unlisted encodings, such as KOI8-R, reach iconv_open unchanged.
  static constexpr std::pair<std::string_view, std::string_view> names[] = {
      {"ISO-8859-8-I", "ISO-8859-8"}, {"windows-874", "CP874"},
      {"macintosh", "MACINTOSH"},     {"x-mac-cyrillic", "MAC-CYRILLIC"},
      {"Shift_JIS", "CP932"},         {"EUC-KR", "CP949"},
      {"Big5", "BIG5-HKSCS"},         {"gb18030", "GB18030"},
  };
  for (const auto& [from, to] : names)
    if (from == encoding)
      return to;
  return encoding;
}

// windows-1252 bytes 0x80–0x9F; the five unassigned ones stay C1 controls.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string decode_windows_1252(std::string_view bytes) {
  std::string out;
  // Each byte of 0x80 and up becomes two or three UTF-8 bytes, so the size plus a quarter is only
  // a first guess and the string still grows as needed.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes below 0x80 are copied as they are. Bytes 0x80–0x9F go through CP1252_HIGH, and
    // 0xA0–0xFF keep their own value as a code point, so 0xE9 becomes U+00E9.
    if (b < 0x80)
      out.push_back(c);
    else if (b < 0xA0)
      util::append_utf8(out, CP1252_HIGH[b - 0x80]);
    else
      util::append_utf8(out, b);
  }
  return out;
}

std::string decode_utf16(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    // Combines the bytes at i and i+1 in the order big_endian asks for; every caller checks i + 1
    // < size first.
    return static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
  };
  std::size_t i = 0;
  // Each pass consumes one unit, or two for a surrogate pair; a trailing odd byte ends the loop.
  while (i + 1 < bytes.size()) {
    const char16_t u = unit(i);
    i += 2;
    // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600. A high surrogate without a low one is replaced alone, and the unit
    // after it is read again on the next pass.
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < bytes.size()) {
        const char16_t low = unit(i);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          i += 2;
          util::append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
          continue;
        }
      }
      out.append(REPLACEMENT);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      out.append(REPLACEMENT);
    } else {
      util::append_utf8(out, u);
    }
  }
  if (i < bytes.size()) // an odd byte at the end
    out.append(REPLACEMENT);
  return out;
}

std::string decode_with_iconv(std::string_view bytes, std::string_view encoding) {
  const std::string from(iconv_name(encoding));
  // iconv_open signals failure with (iconv_t)-1, not with a null handle.
  iconv_t cd = iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    return util::sanitize_utf8(bytes); // no converter here: read it as UTF-8
  std::string out;
  std::string chunk(4096, '\0');
  // The const is cast away because iconv's input parameter is char**.
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  while (true) {
    char* dst = chunk.data();
    std::size_t dst_left = chunk.size();
    // While input is left, iconv converts as much as fits into chunk. Once none is left, the call
    // with null input lets the converter write whatever closing bytes its state requires.
    const std::size_t r = in_left ? iconv(cd, &in, &in_left, &dst, &dst_left)
                                  : iconv(cd, nullptr, nullptr, &dst, &dst_left);
    // The bytes produced are kept before errno is examined, including on E2BIG, when chunk has
    // just filled.
    out.append(chunk.data(), chunk.size() - dst_left);
    if (r != static_cast<std::size_t>(-1)) {
      if (in_left == 0)
        break;
      continue;
    }
    // E2BIG means chunk is full, so the loop starts over with an empty chunk from where the input
    // stopped.
    if (errno == E2BIG)
      continue;
    // Every other failure gets exactly one replacement. For EILSEQ it stands for the one bad byte,
    // which is skipped so conversion resumes at the next byte; otherwise conversion stops after
    // it.
    out.append(REPLACEMENT);
    if (errno == EILSEQ && in_left > 0) {
      ++in;
      --in_left;
      continue;
    }
    break; // EINVAL: a sequence cut at the end
  }
  iconv_close(cd);
  return out;
}

std::string decode_x_user_defined(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      out.push_back(c);
    else
      util::append_utf8(out, 0xF780 + (b - 0x80));
  }
  return out;
}

bool is_http_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_http_space(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && is_http_space(s.back()))
    s.remove_suffix(1);
  return s;
}

} // namespace

// Trims, lowercases ASCII and binary-searches LABELS: " UTF8 " becomes "utf8" and returns "UTF-8".
// An unknown or empty label gives an empty view. The returned view points into the constant table,
// not into label.
std::string_view encoding_for_label(std::string_view label) {
  std::string key;
  for (const char c : trim(label))
    key.push_back(util::ascii_lower(c));
  const auto it =
      std::lower_bound(LABELS.begin(), LABELS.end(), key,
                       [](const Label& l, const std::string& k) { return l.label < k; });
  if (it != LABELS.end() && it->label == key)
    return it->encoding;
  return {};
}

std::string charset_of(std::string_view content_type) {
  // Walks the parameters after each ';' in turn; pos is always the absolute position of the ';'
  // that starts the next one, or npos after the last. A parameter without '=' is skipped, and the
  // first charset wins: "text/html; q; Charset=\"koi8-r\"" gives koi8-r.
  std::size_t pos = content_type.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = content_type.substr(pos + 1);
    const std::size_t next = rest.find(';');
    std::string_view param = trim(rest.substr(0, next));
    pos = next == std::string_view::npos ? next : pos + 1 + next;
    const std::size_t eq = param.find('=');
    if (eq == std::string_view::npos)
      continue;
    std::string name;
    for (const char c : trim(param.substr(0, eq)))
      name.push_back(util::ascii_lower(c));
    if (name != "charset")
      continue;
    std::string_view value = trim(param.substr(eq + 1));
    // Quotation marks are stripped only when both ends have one; backslashes inside are left as
    // they are.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  // With no ';' or no charset parameter the result is empty, which encoding_for_label maps to no
  // encoding and decode_body_text then reads as UTF-8.
  return {};
}

std::string decode_body_text(std::string_view bytes, std::string_view content_type) {
  // A byte order mark overrides the content type. The three-byte mark selects UTF-8 and the
  // two-byte marks select little- and big-endian UTF-16, each with the mark removed before
  // decoding.
  if (bytes.starts_with("\xEF\xBB\xBF"))
    return util::sanitize_utf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE"))
    return decode_utf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF"))
    return decode_utf16(bytes.substr(2), true);
  const std::string_view encoding = encoding_for_label(charset_of(content_type));
  // A missing or unknown charset is read as UTF-8.
  if (encoding.empty() || encoding == "UTF-8")
    return util::sanitize_utf8(bytes);
  if (encoding == "windows-1252")
    return decode_windows_1252(bytes);
  if (encoding == "UTF-16LE")
    return decode_utf16(bytes, false);
  if (encoding == "UTF-16BE")
    return decode_utf16(bytes, true);
  // The replacement encoding turns any non-empty body into one replacement character.
  if (encoding == "replacement")
    return bytes.empty() ? std::string() : std::string(REPLACEMENT);
  if (encoding == "x-user-defined")
    return decode_x_user_defined(bytes);
  // All remaining table encodings, such as Shift_JIS or KOI8-R, go through iconv.
  return decode_with_iconv(bytes, encoding);
}

} // namespace plantora::preview
