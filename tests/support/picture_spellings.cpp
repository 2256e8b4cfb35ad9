/*
 * Builds the byte strings behind the spelling tests: base64 and gzip encoders, a bare PNG header,
 * and picture_spellings, which base64-encodes a picture into one data: URL and wraps that URL in
 * each SVG variant. The anonymous helpers give the shared opening tag, an image element over the
 * full 10 x 10 area, and the UTF-16 re-encoding, so a change to open_svg or image reaches every
 * spelling.
 */
#include "support/picture_spellings.hpp"

#include <zlib.h>

#include <stdexcept>

namespace plantora::testing {

namespace {

// Most significant byte first: 10 becomes the bytes 00 00 00 0A.
std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xff),
          static_cast<char>(v >> 8 & 0xff), static_cast<char>(v & 0xff)};
}

const std::string open_svg = "<svg xmlns='http://www.w3.org/2000/svg' "
                             "xmlns:xlink='http://www.w3.org/1999/xlink' width='10' height='10'>";

std::string image(const std::string& href) {
  return "<image width='10' height='10' xlink:href='" + href + "'/>";
}

// Each char becomes one 16-bit code unit after a byte-order mark, so the input must be ASCII, as
// the plain SVG is.
std::string utf16(const std::string& ascii, bool big_endian) {
  std::string out = big_endian ? "\xfe\xff" : "\xff\xfe";
  for (char c : ascii) {
    out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return out;
}

} // namespace

// Three input bytes give four digits. For the single byte 'M', v is 0x4D0000, giving digits 19 and
// 16, so "TQ==".
std::string base64(std::string_view bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) {
      v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    }
    if (i + 2 < bytes.size()) {
      v |= static_cast<unsigned char>(bytes[i + 2]);
    }
    out += digits[v >> 18];
    out += digits[v >> 12 & 63];
    // Missing input bytes add nothing to v, and the digits that only they would fill become '='.
    out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

std::string gzip(std::string_view bytes) {
  z_stream z{};
  // Adding 16 to the window bits asks zlib for a gzip wrapper instead of a zlib one.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // Because deflateBound sizes the buffer for the whole stream, one Z_FINISH call ends it, and
  // total_out gives the length to keep.
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string png_header(std::uint32_t w, std::uint32_t h) {
  return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(w) + be32(h) +
         std::string("\x08\x06\0\0\0", 5);
}

std::vector<PictureSpelling> picture_spellings(std::string_view png) {
  const std::string b64 = base64(png);
  const std::string url = "data:image/png;base64," + b64;
  const std::string plain = open_svg + image(url) + "</svg>";
  // e0 holds the URL and each later entity names the one before, so &e8; resolves through nine
  // declarations.
  std::string chain = "<!DOCTYPE svg [<!ENTITY e0 '" + url + "'>";
  for (int i = 1; i <= 8; ++i) {
    chain += "<!ENTITY e" + std::to_string(i) + " '&e" + std::to_string(i - 1) + ";'>";
  }
  chain += "]>";
  // A pattern in a document of its own, painted through an external reference.
  const std::string pattern =
      base64(open_svg + "<pattern id='p' width='10' height='10' patternUnits='userSpaceOnUse'>" +
             image(url) + "</pattern></svg>");
  const std::string rect = "<rect width='10' height='10'";
  // url.substr(4) drops the leading "data", so a variant can respell the scheme before the ':'.
  // The paint-server variants point at a second SVG, itself a data: URL, whose #p fragment picks
  // the pattern.
  return {
      {"written plainly", plain},
      {"character reference in the scheme",
       open_svg + image("&#100;ata" + url.substr(4)) + "</svg>"},
      {"hexadecimal references, upper case",
       open_svg + image("&#x44;&#x41;TA" + url.substr(4)) + "</svg>"},
      {"tab in the scheme", open_svg + image("da&#9;ta" + url.substr(4)) + "</svg>"},
      {"line break in the scheme", open_svg + image("dat&#10;a" + url.substr(4)) + "</svg>"},
      {"blanks around the URL", open_svg + image("&#9;&#10; &#13;" + url + " &#9;") + "</svg>"},
      {"UTF-16 little-endian", utf16(plain, false)},
      {"UTF-16 big-endian", utf16(plain, true)},
      {"gzip-compressed", gzip(plain)},
      {"entity holding the image element",
       "<!DOCTYPE svg [<!ENTITY img \"" + image(url) + "\">]>" + open_svg + "&img;</svg>"},
      {"entity chain 8 deep", chain + open_svg + image("&e8;") + "</svg>"},
      {"entity declared twice, the first standing", "<!DOCTYPE svg [<!ENTITY a '" + url +
                                                        "'><!ENTITY a 'x'>]>" + open_svg +
                                                        image("&a;") + "</svg>"},
      {"attribute defaulted by the DTD", "<!DOCTYPE svg [<!ATTLIST image xlink:href CDATA '" + url +
                                             "'>]>" + open_svg +
                                             "<image width='10' height='10'/></svg>"},
      {"external paint server",
       open_svg + rect + " fill='url(data:image/svg+xml;base64," + pattern + "#p)'/></svg>"},
      {"CSS escape in a style sheet",
       open_svg + "<style><![CDATA[rect{fill:url(\"d\\61 ta:image/svg+xml;base64," + pattern +
           "#p\")}]]></style>" + rect + "/></svg>"},
  };
}

} // namespace plantora::testing
