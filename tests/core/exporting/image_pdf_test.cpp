/*
 * Tests image_to_pdf, which writes a picture as a one-page PDF in five objects: catalog, page
 * list, page, content stream and image. The image stream holds the RGB bytes row by row from the
 * top with alpha dropped, and the page is sized in points at 0.75 a pixel with the fraction
 * dropped. The cross-reference table records the byte offset of each object and startxref the
 * offset of the table, and the tests check both against the text.
 */
#include "exporting/image_pdf.hpp"

#include <gtest/gtest.h>

#include <string>

namespace plantora::exporting {
namespace {

// Fills every RGBA byte with one value; the size is taken as size_t before multiplying so large
// pictures do not overflow 32 bits.
imaging::RgbaImage solid(std::uint32_t w, std::uint32_t h, std::uint8_t value) {
  imaging::RgbaImage image{w, h, {}};
  image.pixels.assign(static_cast<std::size_t>(w) * h * 4, value);
  return image;
}

// Two pixels wide gives 1.5 points, cut to 1, and one pixel high gives 0.75, cut to 0. The image
// stream is 2 pixels times 3 bytes, and the table starts at byte 471.
TEST(ImagePdf, WholeFileOfATinyPicture) {
  // Two pixels in a row; alpha differs to show it is dropped.
  imaging::RgbaImage image{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  const std::string pdf = image_to_pdf(image);
  const std::string expected = std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") +
                               "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                               "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                               "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 0] "
                               "/Contents 4 0 R /Resources << /XObject << /Img 5 0 R >> >> >>\n"
                               "endobj\n"
                               "4 0 obj\n<< /Length 26 >>\nstream\nq 1 0 0 0 0 0 cm /Img Do Q\n"
                               "endstream\nendobj\n"
                               "5 0 obj\n<< /Type /XObject /Subtype /Image /Width 2 /Height 1 "
                               "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Length 6 >>\nstream\n"
                               "\x01\x02\x03\x05\x06\x07"
                               "\nendstream\nendobj\n"
                               "xref\n0 6\n0000000000 65535 f \n"
                               "0000000015 00000 n \n0000000064 00000 n \n0000000121 00000 n \n"
                               "0000000247 00000 n \n0000000323 00000 n \n"
                               "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n"
                               "471\n%%EOF\n";
  EXPECT_EQ(pdf, expected);
  EXPECT_EQ(pdf.substr(471, 5), "xref\n");
}

// The image stream is 1600 times 1000 times 3 bytes. Objects 4 and 5 start later than in the tiny
// picture because the page numbers are longer.
TEST(ImagePdf, PictureOf1600By1000) {
  const std::string pdf = image_to_pdf(solid(1600, 1000, 200));
  EXPECT_NE(pdf.find("/MediaBox [0 0 1200 750]"), std::string::npos);
  EXPECT_NE(pdf.find("<< /Length 31 >>\nstream\nq 1200 0 0 750 0 0 cm /Img Do Q\nendstream"),
            std::string::npos);
  EXPECT_NE(pdf.find("/Width 1600 /Height 1000 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                     "/Length 4800000 >>"),
            std::string::npos);
  EXPECT_NE(pdf.find("0000000015 00000 n \n0000000064 00000 n \n0000000121 00000 n \n"
                     "0000000252 00000 n \n0000000333 00000 n \n"),
            std::string::npos);
  EXPECT_TRUE(pdf.ends_with("startxref\n4800487\n%%EOF\n"));
  EXPECT_EQ(pdf.substr(4800487, 5), "xref\n");
  // Each recorded offset must land on the first digit of its object's number, 1 to 5 in order.
  for (std::size_t offset : {15u, 64u, 121u, 252u, 333u}) {
    EXPECT_EQ(pdf[offset], static_cast<char>('0' + (offset == 15    ? 1
                                                    : offset == 64  ? 2
                                                    : offset == 121 ? 3
                                                    : offset == 252 ? 4
                                                                    : 5)));
  }
}

// The page size is the pixel count times 3 / 4 with the fraction dropped; the largest 32-bit count
// would give about 3.2e9, so it is capped at the largest int32.
TEST(ImagePdf, PageSizeDropsTheFraction) {
  struct Case {
    std::uint32_t pixels;
    std::int32_t points;
  };
  for (const Case c : {Case{1600, 1200}, Case{1000, 750}, Case{1602, 1201}, Case{1002, 751},
                       Case{1, 0}, Case{0, 0}, Case{4294967295u, 2147483647}}) {
    EXPECT_EQ(pdf_page_points(c.pixels), c.points) << c.pixels;
  }
}

// The top row's bytes 10, 11, 12 come before the bottom row's 20, 21, 22, so rows are not flipped.
TEST(ImagePdf, RowsRunFromTheTop) {
  imaging::RgbaImage image{1, 2, {10, 11, 12, 255, 20, 21, 22, 255}};
  const std::string pdf = image_to_pdf(image);
  EXPECT_NE(pdf.find("stream\n\x0a\x0b\x0c\x14\x15\x16\nendstream"), std::string::npos);
}

} // namespace
} // namespace plantora::exporting
