// The pictures an SVG background embeds are sized from their headers before it is rendered.
#include "imaging/embedded_pictures.hpp"

#include "imaging/picture_header.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace plantora::imaging {
namespace {

std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xff),
          static_cast<char>(v >> 8 & 0xff), static_cast<char>(v & 0xff)};
}
std::string le16(std::uint32_t v) {
  return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)};
}
std::string le24(std::uint32_t v) {
  return le16(v) + static_cast<char>(v >> 16 & 0xff);
}

std::string png(std::uint32_t w, std::uint32_t h) {
  return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(w) + be32(h) +
         std::string("\x08\x06\0\0\0", 5);
}
// An APP0 segment first, then the frame header.
std::string jpeg(std::uint32_t w, std::uint32_t h) {
  return std::string("\xff\xd8\xff\xe0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20) +
         std::string("\xff\xc2\x00\x11\x08", 5) + be32(h << 16 | w).substr(0, 4) +
         std::string("\x03\x01\x22\x00", 4);
}
std::string gif(std::uint32_t w, std::uint32_t h) {
  return "GIF89a" + le16(w) + le16(h) + std::string("\0\0\0", 3);
}
std::string webp(const std::string& chunk, const std::string& data) {
  return "RIFF" + std::string(4, '\0') + "WEBP" + chunk + std::string(4, '\0') + data +
         std::string(16, '\0');
}
std::string webp_lossy(std::uint32_t w, std::uint32_t h) {
  return webp("VP8 ", std::string("\0\0\0\x9d\x01\x2a", 6) + le16(w) + le16(h));
}
std::string webp_lossless(std::uint32_t w, std::uint32_t h) {
  const std::uint32_t bits = (w - 1) | (h - 1) << 14;
  return webp("VP8L", "\x2f" + le16(bits & 0xffff) + le16(bits >> 16));
}
std::string webp_extended(std::uint32_t w, std::uint32_t h) {
  return webp("VP8X", std::string(4, '\0') + le24(w - 1) + le24(h - 1));
}

std::string base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size())
      v |= static_cast<unsigned char>(bytes[i + 2]);
    out += digits[v >> 18];
    out += digits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

std::string data_url(const std::string& bytes) {
  return "data:image/png;base64," + base64(bytes);
}
std::string image(const std::string& url) {
  return "<image width='10' height='10' xlink:href='" + url + "'/>";
}
std::string svg(const std::string& body, const std::string& prologue = "") {
  return prologue + "<svg xmlns='http://www.w3.org/2000/svg' " +
         "xmlns:xlink='http://www.w3.org/1999/xlink' width='100' height='100'>" + body + "</svg>";
}

TEST(PictureHeader, SizesOfEveryKind) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<PictureSize> size;
  };
  const Case cases[] = {
      {"png", png(1920, 1080), {{1920, 1080}}},
      {"jpeg", jpeg(640, 480), {{640, 480}}},
      {"gif", gif(300, 200), {{300, 200}}},
      {"webp lossy", webp_lossy(800, 600), {{800, 600}}},
      {"webp lossless", webp_lossless(16384, 3), {{16384, 3}}},
      {"webp extended", webp_extended(30000, 30000), {{30000, 30000}}},
      {"png cut short", png(10, 10).substr(0, 20), std::nullopt},
      {"jpeg without frame", std::string("\xff\xd8\xff\xda\x00\x02", 6), std::nullopt},
      {"jpeg of height 0", jpeg(10, 0), std::nullopt},
      {"bmp", "BM" + std::string(40, '\0'), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raster_header_size(c.bytes), c.size) << c.name;
  }
}

TEST(EmbeddedPictures, WithinTheLimitsPass) {
  const std::string inner = svg(image(data_url(png(16, 16))));
  const std::string cases[] = {
      svg("<rect width='10' height='10'/><text>Sensor data: 5</text><desc>metadata:x</desc>"),
      svg(image(data_url(png(16384, 16384)))),
      svg(image(data_url(jpeg(4000, 3000))) + image(data_url(gif(10, 10)))),
      svg(image(" data:image/webp;base64," + base64(webp_lossy(100, 100)) + " ")),
      // An SVG inside, percent-encoded, and a picture inside that.
      svg(image("data:image/svg+xml;utf8,%3Csvg xmlns=\"http://www.w3.org/2000/svg\" "
                "width=\"50\" height=\"50\"/%3E")),
      svg(image("data:image/svg+xml;base64," + base64(inner))),
      svg("<rect style='fill:url(#g)' width='1' height='1'/>"),
      // No document parse without "data:": broken XML of a plain drawing is the renderer's.
      "<svg><rect",
  };
  for (const std::string& c : cases) {
    EXPECT_TRUE(check_embedded_pictures(c)) << c;
  }
}

TEST(EmbeddedPictures, PastTheLimitsOrUnreadableAreRefused) {
  const std::string huge = data_url(png(30000, 30000));
  const std::string half = data_url(png(12000, 12000)); // 144 million pixels each
  const std::string nested = svg(image(huge));
  const char* too_large = "embedded picture too large (30000 x 30000 pixels)";
  const char* unreadable = "embedded picture of unreadable size";
  struct Case {
    std::string svg;
    std::string error;
  };
  const Case cases[] = {
      {svg(image(huge)), too_large},
      {svg(image(data_url(png(16385, 1)))), "embedded picture too large (16385 x 1 pixels)"},
      {svg(image(half) + image(half)),
       "embedded pictures too large (more than 268435456 pixels together)"},
      {svg(image("data:image/webp;base64," + base64(webp_extended(30000, 30000)))), too_large},
      {svg(image("DATA:image/gif;base64," + base64(gif(65535, 65535)))),
       "embedded picture too large (65535 x 65535 pixels)"},
      {svg(image("data:image/svg+xml;base64," + base64(nested))), too_large},
      {svg(image("data:image/svg+xml,"
                 "%3Csvg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"10\"/%3E")),
       "embedded picture too large (20000 x 10 pixels)"},
      {svg("<rect style=\"fill: url( 'data:image/png;base64," + base64(png(30000, 30000)) +
           "')\"/>"),
       too_large},
      {svg("<style>@import url(data:text/css;base64," + base64("rect{fill:red}") + ");</style>"),
       "embedded picture of unknown kind"},
      {svg(image("data:image/bmp;base64," + base64("BM" + std::string(40, '\0')))),
       "embedded picture of unknown kind"},
      {svg(image("data:image/png;base64")), unreadable},
      {svg(image("data:image/png;base64,!!!!")), unreadable},
      {svg(image("data:image/png;base64," + base64(png(10, 10).substr(0, 18)))), unreadable},
      {svg(image("data:image/svg+xml,%3Cnot-svg/%3E")), unreadable},
      // Entities that spell the URL between them, as the renderer's parser expands them.
      {svg(image("da&b;"),
           "<!DOCTYPE svg [<!ENTITY a \"ta\"><!ENTITY b \"&a;&#58;" + huge.substr(5) + "\">]>"),
       too_large},
      {svg(image("&e9;"),
           "<!DOCTYPE svg [<!ENTITY e0 \"0123456789abcdef0123456789abcdef\">" +
               std::string("<!ENTITY e1 \"&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;\">"
                           "<!ENTITY e2 \"&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;\">"
                           "<!ENTITY e3 \"&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;\">"
                           "<!ENTITY e4 \"&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;\">"
                           "<!ENTITY e5 \"&e4;&e4;&e4;&e4;&e4;&e4;&e4;&e4;&e4;&e4;\">"
                           "<!ENTITY e6 \"&e5;&e5;&e5;&e5;&e5;&e5;&e5;&e5;&e5;&e5;\">"
                           "<!ENTITY e7 \"&e6;&e6;&e6;&e6;&e6;&e6;&e6;&e6;&e6;&e6;\">"
                           "<!ENTITY e8 \"&e7;&e7;&e7;&e7;&e7;&e7;&e7;&e7;&e7;&e7;\">"
                           "<!ENTITY e9 \"&e8;&e8;&e8;&e8;&e8;&e8;&e8;&e8;&e8;&e8;\">]>")),
       "entities expand too far"},
      // XML that does not parse gives no way to tell its URLs apart.
      {"<svg><image href='" + huge + "'>", unreadable},
  };
  for (const Case& c : cases) {
    const auto checked = check_embedded_pictures(c.svg);
    ASSERT_FALSE(checked) << c.svg.substr(0, 300);
    EXPECT_EQ(checked.error(), c.error) << c.svg.substr(0, 300);
  }
}

} // namespace
} // namespace plantora::imaging
