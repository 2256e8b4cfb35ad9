/*
 * Walks an SVG document, and every SVG embedded in it, with one Checker, so the pixel, frame and
 * JPEG pass totals grow across all pictures at every depth. The XML reader calls back for each
 * attribute and piece of style text. Each data: URL found there is decoded. It is then sized from
 * its raster header, or, when it starts with "<" after a BOM and white space, checked as a nested
 * document and sized by the caller's function. The first refusal ends the walk and is its result.
 */
#include "imaging/embedded_pictures.hpp"

#include "imaging/data_url.hpp"
#include "imaging/picture_header.hpp"
#include "imaging/pixel_limits.hpp"
#include "imaging/rendered_xml.hpp"

#include <algorithm>
#include <cmath>

namespace plantora::imaging {

namespace {

// An embedded SVG may embed pictures again; deeper than this is refused.
constexpr int max_nesting = 8;

using Result = std::expected<void, std::string>;

Result unreadable() {
  return std::unexpected(std::string("embedded picture of unreadable size"));
}

std::string whole(double v) {
  // Capped at 1e18, so the conversion from double stays within the 64-bit range.
  return std::to_string(static_cast<std::uint64_t>(std::fmin(v, 1e18)));
}

Result too_large(double w, double h) {
  return std::unexpected("embedded picture too large (" + whole(w) + " x " + whole(h) + " pixels)");
}

Result too_much_memory(PictureSize size, bool progressive) {
  return std::unexpected("embedded picture needs too much memory to decode (" + whole(size.width) +
                         " x " + whole(size.height) + " pixels, " +
                         (progressive ? "progressive" : "in separate scans") + ")");
}

bool is_gif(std::string_view bytes) {
  return bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a");
}

// Reads each document as the renderer will and checks every data: URL it hands on: those of
// hrefs, and those written in CSS form in other attributes, style sheets and instructions.
class Checker final : public RenderedXmlHandler {
public:
  explicit Checker(const EmbeddedSvgSize& svg_size) : svg_size_(svg_size) {}

  Result document(std::string_view svg, int depth) {
    if (depth > max_nesting) {
      return std::unexpected(std::string("embedded pictures nested too deep"));
    }
    // The outer depth is saved and restored around the read, so the outer document's later
    // pictures see their own depth again.
    const int outer = depth_;
    depth_ = depth;
    auto read = read_rendered_xml(svg, depth == 0, work_, *this);
    depth_ = outer;
    return read;
  }

  Result attribute(std::string_view name, std::string_view value) override {
    // An href holds a plain URL; every other attribute is scanned as CSS text for url(...) or
    // quoted data: URLs.
    if (name == "href") {
      const auto url = data_url_of_href(value);
      return url ? picture(*url) : Result{};
    }
    return for_each_css_data_url(value, [this](std::string_view u) { return picture(u); });
  }

  Result style_text(std::string_view text) override {
    return for_each_css_data_url(text, [this](std::string_view u) { return picture(u); });
  }

private:
  Result picture(std::string_view url) {
    const auto payload = data_url_payload(url);
    if (!payload) {
      return unreadable();
    }
    if (has_raster_signature(*payload)) {
      return raster(*payload);
    }
    std::string_view rest = *payload;
    if (rest.starts_with("\xef\xbb\xbf")) {
      rest.remove_prefix(3);
    }
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\n' ||
                             rest.front() == '\r')) {
      rest.remove_prefix(1);
    }
    if (!rest.starts_with("<")) {
      return std::unexpected(std::string("embedded picture of unknown kind"));
    }
    // Its own pictures first: sizing it may decode them.
    if (auto inner = document(rest, depth_ + 1); !inner) {
      return inner;
    }
    const auto size = svg_size_(rest);
    if (!size) {
      return unreadable();
    }
    if (size->width == 0 || size->height == 0) {
      return {}; // drawn as nothing
    }
    return count(*size);
  }

  Result raster(std::string_view bytes) {
    const auto size = raster_header_size(bytes);
    if (!size) {
      return unreadable();
    }
    if (is_gif(bytes)) {
      return gif(bytes, *size);
    }
    if (bytes.starts_with("\xff\xd8")) {
      return jpeg(bytes, *size);
    }
    return count(*size);
  }

  Result jpeg(std::string_view bytes, PictureSize size) {
    const auto scans = jpeg_scans(bytes);
    if (!scans) {
      return unreadable();
    }
    if (!jpeg_scans_allowed(scans->scans, scans->block_visits, scans->blocks)) {
      return too_many_scans();
    }
    if (auto counted = count(size); !counted) {
      return counted;
    }
    // Only a JPEG held whole as coefficients can exhaust its decoder's memory; the check covers
    // coefficients, sample rows and tables together.
    if (scans->whole_picture_held &&
        scans->coefficient_bytes + scans->sample_bytes + embedded_jpeg_tables >
            embedded_jpeg_memory) {
      return too_much_memory(size, scans->progressive);
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(size.width) * size.height;
    // A JPEG with no scan still counts one pass; 1,000 x 1,000 pixels in 10 scans adds 10,000,000,
    // summed over every JPEG checked.
    jpeg_passes_ += std::max<std::uint64_t>(scans->scans, 1) * pixels; // at most 2^41 a picture
    if (jpeg_passes_ > max_embedded_jpeg_passes * max_picture_pixels) {
      return too_many_scans();
    }
    return {};
  }

  static Result too_many_scans() {
    return std::unexpected(std::string("embedded picture with too many scans"));
  }

  // Every frame of an animation is decoded: each counts, the first at least at the screen's size.
  Result gif(std::string_view bytes, PictureSize screen) {
    Result result;
    bool first = true;
    // Returning false stops the frame walk; result keeps the last outcome, the error when the walk
    // stopped on one.
    for_each_gif_frame(bytes, [&](PictureSize frame) {
      if (++frames_ > max_embedded_gif_frames) {
        result = std::unexpected("embedded pictures too long (more than " +
                                 std::to_string(max_embedded_gif_frames) + " frames together)");
        return false;
      }
      const bool screen_larger = static_cast<std::uint64_t>(screen.width) * screen.height >=
                                 static_cast<std::uint64_t>(frame.width) * frame.height;
      // The first frame counts at the screen's size when that is at least its area: a 100 x 100
      // screen with a 10 x 10 first frame counts 10,000 pixels, later frames their own.
      result = count(first && screen_larger ? screen : frame);
      first = false;
      return result.has_value();
    });
    // A GIF whose walk reports no frame still counts its screen size.
    return first ? count(screen) : result;
  }

  Result count(PictureSize size) {
    // Each picture must fit a 4-byte-per-pixel buffer on its own before its area joins the running
    // total.
    if (!pixel_buffer_bytes(size.width, size.height, 4)) {
      return too_large(size.width, size.height);
    }
    pixels_ += static_cast<std::uint64_t>(size.width) * size.height;
    if (pixels_ > max_picture_pixels) {
      return std::unexpected("embedded pictures too large (more than " +
                             std::to_string(max_picture_pixels) + " pixels together)");
    }
    return {};
  }

  const EmbeddedSvgSize& svg_size_;
  XmlWork work_;
  int depth_ = 0;
  // Running totals over every picture at every depth, never reset during one check.
  std::uint64_t pixels_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t jpeg_passes_ = 0; // scans times pixels
};

} // namespace

std::expected<void, std::string> check_embedded_pictures(std::string_view svg,
                                                         const EmbeddedSvgSize& svg_size) {
  // A fresh Checker per call, so the totals start at zero for each document.
  return Checker(svg_size).document(svg, 0);
}

} // namespace plantora::imaging
