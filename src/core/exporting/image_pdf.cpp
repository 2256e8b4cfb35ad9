/*
 * Writes a PDF 1.4 file by hand: a catalog, a page tree with one page, the page itself, a content
 * stream that paints the image over the page, and the image as uncompressed RGB. The byte offset
 * of each of the five objects is recorded as it is written. These offsets make up the
 * cross-reference table, whose own position follows startxref in the trailer.
 */
#include "exporting/image_pdf.hpp"

#include "imaging/pixel_limits.hpp"

#include <array>
#include <charconv>
#include <cstddef>

namespace plantora::exporting {

namespace {

template <typename N> void append_number(std::string& out, N value) {
  std::array<char, 24> buf{};
  const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), value).ptr;
  out.append(buf.data(), end);
}

// Cross-reference entries are exactly 20 bytes: ten zero-padded offset digits, generation 00000,
// the n flag and a space-newline ending. Offset 1234 gives 0000001234 00000 n.
void append_offset_entry(std::string& out, std::size_t offset) {
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), offset).ptr;
  const auto len = static_cast<std::size_t>(end - digits.data());
  if (len < 10) {
    out.append(10 - len, '0');
  }
  out.append(digits.data(), len);
  out += " 00000 n \n";
}

} // namespace

std::int32_t pdf_page_points(std::uint32_t pixels) {
  // 96 pixels per inch to 72 points per inch: 1920 pixels give 1440 points, truncated toward zero.
  return imaging::truncate_to_i32((static_cast<float>(pixels) / 96.0f) * 72.0f);
}

std::string image_to_pdf(const imaging::RgbaImage& image) {
  const std::int32_t page_w = pdf_page_points(image.width);
  const std::int32_t page_h = pdf_page_points(image.height);
  const std::size_t pixel_count = static_cast<std::size_t>(image.width) * image.height;
  const std::size_t pixel_length = pixel_count * 3;

  std::string out;
  out.reserve(pixel_length + 1024);
  std::array<std::size_t, 5> offsets{};

  out += "%PDF-1.4\n";
  // A comment line of bytes above 127, the usual way to mark the file as binary.
  out += "%\xE2\xE3\xCF\xD3\n";

  offsets[0] = out.size();
  out += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";

  offsets[1] = out.size();
  out += "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";

  offsets[2] = out.size();
  out += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
  append_number(out, page_w);
  out += ' ';
  append_number(out, page_h);
  out += "] /Contents 4 0 R /Resources << /XObject << /Img 5 0 R >> >> >>\nendobj\n";

  std::string content = "q ";
  append_number(content, page_w);
  content += " 0 0 ";
  append_number(content, page_h);
  // The cm matrix scales the image's unit square to the whole page, so a 1440 by 810 page shows
  // the picture edge to edge.
  content += " 0 0 cm /Img Do Q";

  offsets[3] = out.size();
  out += "4 0 obj\n<< /Length ";
  append_number(out, content.size());
  out += " >>\nstream\n";
  out += content;
  out += "\nendstream\nendobj\n";

  offsets[4] = out.size();
  out += "5 0 obj\n<< /Type /XObject /Subtype /Image /Width ";
  append_number(out, image.width);
  out += " /Height ";
  append_number(out, image.height);
  out += " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length ";
  append_number(out, pixel_length);
  out += " >>\nstream\n";

  // RGBA to RGB straight into the file: no separate copy of the pixels.
  const std::size_t start = out.size();
  out.resize(start + pixel_length);
  char* dst = out.data() + start;
  const std::uint8_t* src = image.pixels.data();
  for (std::size_t i = 0; i < pixel_count; ++i, src += 4, dst += 3) {
    dst[0] = static_cast<char>(src[0]);
    dst[1] = static_cast<char>(src[1]);
    dst[2] = static_cast<char>(src[2]);
  }
  out += "\nendstream\nendobj\n";

  const std::size_t xref = out.size();
  // Object 0 is the fixed free entry. The five entries after it follow object order, because
  // offsets[i] belongs to object i + 1.
  out += "xref\n0 6\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    append_offset_entry(out, offset);
  }
  out += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n";
  append_number(out, xref);
  out += "\n%%EOF\n";
  return out;
}

} // namespace plantora::exporting
