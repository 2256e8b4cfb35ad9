// The pictures an SVG background embeds are sized from their headers before it is rendered.
#include "imaging/embedded_pictures.hpp"

#include "imaging/picture_header.hpp"
#include "imaging/test_imaging.hpp"
#include "support/picture_spellings.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace plantora::imaging {
namespace {

std::string le16(std::uint32_t v) {
  return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)};
}
std::string le24(std::uint32_t v) {
  return le16(v) + static_cast<char>(v >> 16 & 0xff);
}
std::string be16(std::uint32_t v) {
  return {static_cast<char>(v >> 8 & 0xff), static_cast<char>(v & 0xff)};
}

std::string png(std::uint32_t w, std::uint32_t h) {
  return testing::png_header(w, h);
}
// An APP0 segment, a progressive frame header (the first component at twice the others'
// resolution), then `scans` scans of the first component, each with a few bytes of data holding
// a stuffed zero and a restart marker.
std::string jpeg(std::uint32_t w, std::uint32_t h, int scans = 0, int components = 3) {
  std::string out = std::string("\xff\xd8\xff\xe0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20);
  out += "\xff\xc2" + be16(8 + 3 * components) + '\x08' + be16(h) + be16(w) +
         static_cast<char>(components);
  for (int c = 1; c <= components; ++c) {
    out += std::string{static_cast<char>(c), c == 1 ? '\x22' : '\x11', '\0'};
  }
  for (int i = 0; i < scans; ++i) {
    out += std::string("\xff\xda\x00\x08\x01\x01\x00\x01\x3f\x10", 10) +
           std::string("\x12\xff\x00\x34\xff\xd3\x56", 7);
  }
  return out + "\xff\xd9";
}
// A frame header of `marker` with one component for each byte of `factors` (horizontal and
// vertical sampling factor, a nibble each), then a scan header naming the first `in_scan` of
// them: what the decoder sizes its memory by.
std::string jpeg_frame(std::uint32_t w, std::uint32_t h, const std::string& factors, char marker,
                       std::size_t in_scan) {
  std::string out = "\xff\xd8\xff" + std::string(1, marker) + be16(8 + 3 * factors.size()) +
                    '\x08' + be16(h) + be16(w) + static_cast<char>(factors.size());
  for (std::size_t c = 0; c < factors.size(); ++c) {
    out += std::string{static_cast<char>(c + 1), factors[c], '\0'};
  }
  out += "\xff\xda" + be16(6 + 2 * in_scan) + static_cast<char>(in_scan);
  for (std::size_t c = 0; c < in_scan; ++c) {
    out += std::string{static_cast<char>(c + 1), '\0'};
  }
  return out + std::string("\0\x3f\0\x12\x34\xff\xd9", 7);
}
// A GIF of a w x h screen holding `frames` images of fw x fh, each with the least data.
std::string gif(std::uint32_t w, std::uint32_t h, int frames = 1, std::uint32_t fw = 0,
                std::uint32_t fh = 0) {
  std::string out = "GIF89a" + le16(w) + le16(h) + std::string("\x80\0\0\xff\0\0\0\0\0", 9);
  for (int i = 0; i < frames; ++i) {
    out += std::string("\x21\xf9\x04\0\0\0\0\0", 8) + "\x2c" + le16(0) + le16(0) +
           le16(fw == 0 ? w : fw) + le16(fh == 0 ? h : fh) + std::string("\0\x02\x02\x44\x01\0", 6);
  }
  return out + "\x3b";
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

using testing::base64;

// Embedded SVGs sized by the import's rule; the renderer's own is tried in the platform tests.
std::expected<void, std::string> check(std::string_view svg) {
  return check_embedded_pictures(svg, test_embedded_svg_size);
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

TEST(PictureHeader, FramesOfAGif) {
  const auto frames = [](const std::string& bytes) {
    std::vector<PictureSize> out;
    for_each_gif_frame(bytes, [&](PictureSize f) {
      out.push_back(f);
      return true;
    });
    return out;
  };
  std::string two = gif(50, 40, 1);
  two.pop_back(); // the trailer
  two += gif(0, 0, 1, 70, 3).substr(19);
  EXPECT_EQ(frames(gif(50, 40, 3)), std::vector<PictureSize>(3, PictureSize{50, 40}));
  // A frame larger than the screen is decoded at its own size; a cut frame still counts.
  EXPECT_EQ(frames(two.substr(0, two.size() - 4)), (std::vector<PictureSize>{{50, 40}, {70, 3}}));
  EXPECT_EQ(frames(gif(50, 40, 0)), std::vector<PictureSize>{});
}

TEST(PictureHeader, ScansOfAJpeg) {
  // 100 x 60 with the first component 2 x 2: 13 x 8 blocks for it, 7 x 4 for each other.
  const auto scans = jpeg_scans(jpeg(100, 60, 3));
  ASSERT_TRUE(scans);
  EXPECT_EQ(scans->scans, 3u);
  EXPECT_EQ(scans->blocks, 13u * 8 + 2 * 7 * 4);
  EXPECT_EQ(scans->block_visits, 3u * 13 * 8);
  // Held whole, the first component's blocks go to whole units of 2 x 2: 14 x 8.
  EXPECT_TRUE(scans->progressive && scans->whole_picture_held);
  EXPECT_EQ(scans->coefficient_bytes, (14u * 8 + 2 * 7 * 4) * 128);
  EXPECT_EQ(jpeg_scans(jpeg(100, 60, 0))->scans, 0u);
  EXPECT_FALSE(jpeg_scans(std::string("\xff\xd8\xff\xda\x00\x02", 6)));
}

TEST(EmbeddedPictures, WithinTheLimitsPass) {
  const std::string inner = svg(image(data_url(png(16, 16))));
  const std::string cases[] = {
      svg("<rect width='10' height='10'/><text>Sensor data: 5</text><desc>metadata:x</desc>"),
      svg(image(data_url(png(16384, 16384)))),
      svg(image(data_url(jpeg(4000, 3000, 10))) + image(data_url(gif(10, 10)))),
      svg(image(" data:image/webp;base64," + base64(webp_lossy(100, 100)) + " ")),
      // An SVG inside, percent-encoded, and a picture inside that.
      svg(image("data:image/svg+xml;utf8,%3Csvg xmlns=\"http://www.w3.org/2000/svg\" "
                "width=\"50\" height=\"50\"/%3E")),
      svg(image("data:image/svg+xml;base64," + base64(inner) + "#fragment")),
      svg("<rect style='fill:url(#g)' width='1' height='1'/>"),
      // Entities as drawing programs write them, and a later declaration that is never used.
      svg(image("&pic;"), "<!DOCTYPE svg [<!ENTITY ns 'http://www.w3.org/2000/svg'>"
                          "<!ENTITY pic '" +
                              data_url(png(10, 10)) + "'><!ENTITY pic '" +
                              data_url(png(30000, 30000)) + "'>]>"),
      // 16 animation frames of 4096 x 4096 are the whole allowance.
      svg(image("data:image/gif;base64," + base64(gif(4096, 4096, 16)))),
      // As are 10,000 frames, and twelve scans of the largest picture.
      svg(image("data:image/gif;base64," + base64(gif(1, 1, 10'000)))),
      svg(image(data_url(jpeg(16384, 16384, 12, 1)))),
      // A data: word that is no URL.
      svg("<a xmlns:q='urn:q' q:title='data: none' style='font-family:data'/>"),
      testing::gzip(svg(image(data_url(png(100, 100))))),
  };
  for (const std::string& c : cases) {
    const auto checked = check(c);
    EXPECT_TRUE(checked) << c.substr(0, 200) << "\n" << (checked ? "" : checked.error());
  }
}

TEST(EmbeddedPictures, EverySpellingTheRendererReadsIsChecked) {
  for (const auto& spelling : testing::picture_spellings(png(20000, 2))) {
    const auto checked = check(spelling.svg);
    ASSERT_FALSE(checked) << spelling.name;
    EXPECT_EQ(checked.error(), "embedded picture too large (20000 x 2 pixels)") << spelling.name;
  }
}

TEST(EmbeddedPictures, PastTheLimitsOrUnreadableAreRefused) {
  const std::string huge = data_url(png(30000, 30000));
  const std::string half = data_url(png(12000, 12000)); // 144 million pixels each
  const std::string nested = svg(image(huge));
  const char* too_large = "embedded picture too large (30000 x 30000 pixels)";
  const char* unreadable = "embedded picture of unreadable size";
  const char* together = "embedded pictures too large (more than 268435456 pixels together)";
  const char* scans = "embedded picture with too many scans";
  const char* frames = "embedded pictures too long (more than 10000 frames together)";
  struct Case {
    std::string svg;
    std::string error;
  };
  const Case cases[] = {
      {svg(image(huge)), too_large},
      {svg(image(data_url(png(16385, 1)))), "embedded picture too large (16385 x 1 pixels)"},
      {svg(image(half) + image(half)), together},
      {svg(image("data:image/webp;base64," + base64(webp_extended(30000, 30000)))), too_large},
      {svg(image("DATA:image/gif;base64," + base64(gif(65535, 65535)))),
       "embedded picture too large (65535 x 65535 pixels)"},
      // Each frame of an animation is decoded: 17 of 4096 x 4096 are too many, however small.
      {svg(image("data:image/gif;base64," + base64(gif(4096, 4096, 17)))), together},
      {svg(image("data:image/gif;base64," + base64(gif(10, 10, 2, 20000, 1)))),
       "embedded picture too large (20000 x 1 pixels)"},
      // However small the frames, their decoder slows with the square of their number.
      {svg(image("data:image/gif;base64," + base64(gif(1, 1, 10'001)))), frames},
      {svg(image("data:image/gif;base64," + base64(gif(1, 1, 5'000))) +
           image("data:image/gif;base64," + base64(gif(2, 2, 5'001)))),
       frames},
      // Scans the decoder goes through in full, however few bytes they hold.
      {svg(image(data_url(jpeg(8, 8, 501, 1)))), scans},
      {svg(image(data_url(jpeg(16384, 16384, 33, 1)))), scans},
      // Each scan of an embedded JPEG is a pass over all its pixels.
      {svg(image(data_url(jpeg(16384, 16384, 13, 1)))), scans},
      {svg(image(data_url(jpeg(16384, 8192, 13, 1))) + image(data_url(jpeg(16384, 8192, 13, 1)))),
       scans},
      {svg(image("data:image/svg+xml;base64," + base64(nested))), too_large},
      {svg(image("data:image/svg+xml,"
                 "%3Csvg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"10\"/%3E")),
       "embedded picture too large (20000 x 10 pixels)"},
      {svg("<rect style=\"fill: url( 'data:image/png;base64," + base64(png(30000, 30000)) +
           "')\"/>"),
       too_large},
      {svg("<style>@import url(data:text/css;base64," + base64("rect{fill:red}") + ");</style>"),
       "embedded picture of unknown kind"},
      {"<?xml-stylesheet type='text/css' href='data:text/css,rect%7Bfill:red%7D'?>" + svg(""),
       "embedded picture of unknown kind"},
      {svg(image("data:image/bmp;base64," + base64("BM" + std::string(40, '\0')))),
       "embedded picture of unknown kind"},
      {svg(image("data:image/png;base64")), unreadable},
      {svg(image("data:image/png;base64,!!!!")), unreadable},
      {svg(image("data:image/png;base64,iVBO=RwKGgo")), unreadable},
      {svg(image("data:image/png;base64," + base64(png(10, 10).substr(0, 18)))), unreadable},
      {svg(image("data:image/svg+xml,%3Cnot-svg/%3E")), unreadable},
      // The included XML would be drawn in place, so it must be an SVG to be sized.
      {svg("<xi:include xmlns:xi='http://www.w3.org/2001/XInclude' parse='xml' href='data:,"
           "%3Cimage/%3E'/>"),
       unreadable},
      // Entities that spell the URL between them, as the renderer's parser expands them.
      {svg(image("da&b;"),
           "<!DOCTYPE svg [<!ENTITY a \"ta\"><!ENTITY b \"&a;&#58;" + huge.substr(5) + "\">]>"),
       too_large},
  };
  for (const Case& c : cases) {
    const auto checked = check(c.svg);
    ASSERT_FALSE(checked) << c.svg.substr(0, 300);
    EXPECT_EQ(checked.error(), c.error) << c.svg.substr(0, 300);
  }
}

// The renderer's JPEG decoder draws nothing of a picture it must hold whole as coefficients when
// they, and the rows of samples it keeps beside them, pass 1 GiB. Each pair lies on either side
// of where the decoder on this system starts to draw nothing.
TEST(EmbeddedPictures, JpegsTheDecoderHasNoMemoryForAreRefused) {
  constexpr char progressive = '\xc2';
  constexpr char sequential = '\xc0';
  struct Case {
    const char* form;
    std::uint32_t w, h;
    std::string factors;
    char marker;
    std::size_t in_scan;
    const char* refused; // nullptr: drawn
  };
  const std::string ycc = "\x11\x11\x11";
  const std::string ink = "\x11\x11\x11\x11";
  const Case cases[] = {
      {"full colour", 16384, 10912, ycc, progressive, 1, nullptr},
      {"full colour", 16384, 10913, ycc, progressive, 1, "16384 x 10913 pixels, progressive"},
      {"full colour", 10913, 16384, ycc, progressive, 3, "10913 x 16384 pixels, progressive"},
      {"arithmetic coded", 16384, 10913, ycc, '\xca', 1, "16384 x 10913 pixels, progressive"},
      {"CMYK", 16384, 8184, ink, progressive, 1, nullptr},
      {"CMYK", 16384, 8185, ink, progressive, 1, "16384 x 8185 pixels, progressive"},
      {"4:2:2", 16384, 16376, "\x21\x11\x11", progressive, 1, nullptr},
      {"4:2:2", 16384, 16384, "\x21\x11\x11", progressive, 1, "16384 x 16384 pixels, progressive"},
      {"4:2:0 with black", 16384, 13088, "\x22\x11\x11\x22", progressive, 1, nullptr},
      {"4:2:0 with black", 16384, 13089, "\x22\x11\x11\x22", progressive, 1,
       "16384 x 13089 pixels, progressive"},
      {"chroma at twice luma", 16384, 14544, "\x11\x22\x22", progressive, 1, nullptr},
      {"chroma at twice luma", 16384, 14545, "\x11\x22\x22", progressive, 1,
       "16384 x 14545 pixels, progressive"},
      {"4:2:0, the largest", 16384, 16384, "\x22\x11\x11", progressive, 1, nullptr},
      {"grey, the largest", 16384, 16384, "\x11", progressive, 1, nullptr},
      // A sequential picture is held whole only when its first scan leaves components out.
      {"in separate scans", 16384, 10912, ycc, sequential, 1, nullptr},
      {"in separate scans", 16384, 10913, ycc, sequential, 2,
       "16384 x 10913 pixels, in separate scans"},
      {"interleaved", 16384, 16384, ycc, sequential, 3, nullptr},
      {"interleaved CMYK", 16384, 16384, ink, '\xc1', 4, nullptr},
  };
  for (const Case& c : cases) {
    const auto checked =
        check(svg(image(data_url(jpeg_frame(c.w, c.h, c.factors, c.marker, c.in_scan)))));
    if (c.refused == nullptr) {
      EXPECT_TRUE(checked) << c.form << " " << c.w << " x " << c.h << ": "
                           << (checked ? "" : checked.error());
    } else {
      ASSERT_FALSE(checked) << c.form << " " << c.w << " x " << c.h;
      EXPECT_EQ(checked.error(), "embedded picture needs too much memory to decode (" +
                                     std::string(c.refused) + ")");
    }
  }
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

// Expansion is bounded by the file: a few kilobytes never become hundreds of megabytes.
TEST(EmbeddedPictures, EntityExpansionStaysInProportionToTheFile) {
  // Ten times more at each step: e1 is 10 KB, e9 10 GB.
  std::string laughs = "<!DOCTYPE svg [<!ENTITY e0 '" + std::string(1000, 'x') + "'>";
  for (int i = 1; i <= 9; ++i) {
    laughs += "<!ENTITY e" + std::to_string(i) + " '" +
              repeated("&e" + std::to_string(i - 1) + ";", 10) + "'>";
  }
  laughs += "]>";
  // A first value that comes to the old allowance (1 MiB plus the file's size) and ends in a
  // reference, then 100 MB in the next attribute.
  const auto ending = [](std::size_t padding) {
    std::string d = "<!DOCTYPE svg [<!ENTITY x0 '" + std::string(1024, 'x') + "'>";
    d += "<!ENTITY x1 '" + repeated("&x0;", 32) + "'><!ENTITY m '" + repeated("&x1;", 32) + "'>";
    d += "<!ENTITY q '" + std::string(padding, 'y') + "'><!ENTITY big '&m;&q;&q;'>";
    for (int i = 0; i < 8; ++i) {
      d += "<!ENTITY d" + std::to_string(i) + " '&d" + std::to_string(i + 1) + ";'>";
    }
    d += "<!ENTITY d8 ''><!ENTITY l0 '" + std::string(100, 'z') + "'>";
    for (int i = 1; i <= 6; ++i) {
      d += "<!ENTITY l" + std::to_string(i) + " '" +
           repeated("&l" + std::to_string(i - 1) + ";", 10) + "'>";
    }
    return svg("<rect id='&big;&d0;' class='&l6;'/>", d + "]>");
  };
  const std::size_t fixed = ending(0).size();
  struct Case {
    const char* name;
    std::string svg;
  };
  const Case cases[] = {
      {"in attributes", svg("<rect id='a&e3;' class='&e4;' style='&e9;'/>", laughs)},
      {"ending a value", svg("<rect id='&e9;'/>", laughs)},
      {"in text", svg("<text>&e9;</text>", laughs)},
      {"in a style sheet", svg("<style>&e9;</style>", laughs)},
      {"after a value ending in a reference", ending(fixed - 3)},
  };
  for (const Case& c : cases) {
    const auto checked = check(c.svg);
    ASSERT_FALSE(checked) << c.name;
    EXPECT_TRUE(checked.error() == "entities expand too far" ||
                checked.error().starts_with("unreadable XML"))
        << c.name << ": " << checked.error();
  }
  // What the parser allows by itself is bounded too: 10 KB used 400 times from a 10 KB file.
  const std::string many = repeated("<rect id='&e1;'/>", 400);
  const auto checked = check(svg(many, laughs));
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), "entities expand too far");
  // Within the allowance the same entities pass.
  EXPECT_TRUE(check(svg(repeated("<rect id='&e1;'/>", 50), laughs)));
}

TEST(EmbeddedPictures, DocumentsTheRendererCannotReadAreRefused) {
  for (const std::string& c :
       {std::string("<svg><rect"), std::string(""), testing::gzip(svg("")).substr(0, 20),
        // An undefined entity, and a character no XML document may hold.
        svg("<rect id='&nothing;'/>"), svg(image("&#1;data:"))}) {
    const auto checked = check(c);
    ASSERT_FALSE(checked) << c;
    EXPECT_TRUE(checked.error().starts_with("unreadable XML (line 1, column ")) << checked.error();
  }
}

} // namespace
} // namespace plantora::imaging
