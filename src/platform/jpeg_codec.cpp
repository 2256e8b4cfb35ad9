#include "platform/jpeg_codec.hpp"

#include "imaging/pixel_limits.hpp"

// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace plantora::platform {

namespace {

// A progressive JPEG keeps every coefficient of the picture while it is read: 6 bytes a pixel
// for full-resolution colour, 8 for ink, more than the 4 of the result. The decoder may use as
// much as the result beside it (at least 512 MiB), so a picture peaks at about twice its pixels;
// one that needs more is refused instead.
constexpr std::size_t min_working_memory = std::size_t{512} * 1024 * 1024;
constexpr std::string_view too_much_memory = "JPEG image needs too much memory to decode";

struct ErrorManager {
  jpeg_error_mgr base; // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = "unknown error";
};

// Counts the blocks each scan covers as the decoder starts it.
struct ScanMonitor {
  jpeg_progress_mgr base; // first, as above
  int last_scan = 0;
  std::uint64_t block_visits = 0;
  std::uint64_t blocks = 0;
};

[[noreturn]] void on_error(j_common_ptr common) {
  auto* err = reinterpret_cast<ErrorManager*>(common->err);
  if (err->base.msg_code == JERR_NO_BACKING_STORE) {
    std::snprintf(err->message, sizeof err->message, "%s", too_much_memory.data());
  } else {
    (*err->base.format_message)(common, err->message);
  }
  std::longjmp(err->jump, 1);
}

// Warnings (a file cut short, say) still leave a picture, as viewers show it.
void on_message(j_common_ptr) {}

void on_progress(j_common_ptr common) {
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  auto* monitor = reinterpret_cast<ScanMonitor*>(common->progress);
  if (cinfo->input_scan_number == monitor->last_scan) {
    return;
  }
  monitor->last_scan = cinfo->input_scan_number;
  for (int i = 0; i < cinfo->comps_in_scan; ++i) {
    const jpeg_component_info* c = cinfo->cur_comp_info[i];
    monitor->block_visits += static_cast<std::uint64_t>(c->width_in_blocks) * c->height_in_blocks;
  }
  if (!imaging::jpeg_scans_allowed(static_cast<std::uint64_t>(cinfo->input_scan_number),
                                   monitor->block_visits, monitor->blocks)) {
    auto* err = reinterpret_cast<ErrorManager*>(common->err);
    std::snprintf(err->message, sizeof err->message, "%s", imaging::jpeg_too_many_scans.data());
    std::longjmp(err->jump, 1);
  }
}

// The functions that call setjmp hold no object with a destructor, since a longjmp out of
// libjpeg would skip it.
bool create(j_decompress_ptr cinfo, ErrorManager& err) {
  if (setjmp(err.jump) != 0) {
    return false;
  }
  jpeg_create_decompress(cinfo);
  return true;
}

bool read_header(j_decompress_ptr cinfo, ErrorManager& err, std::string_view bytes) {
  if (setjmp(err.jump) != 0) {
    return false;
  }
  jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(cinfo, TRUE);
  return true;
}

// A multi-scan file is read whole here, into the decoder's own memory.
bool start(j_decompress_ptr cinfo, ErrorManager& err) {
  if (setjmp(err.jump) != 0) {
    return false;
  }
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != 4) {
    ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
  }
  return true;
}

bool read_rows(j_decompress_ptr cinfo, ErrorManager& err, std::uint8_t* pixels) {
  if (setjmp(err.jump) != 0) {
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(cinfo->output_width) * 4;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = pixels + cinfo->output_scanline * stride;
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

// Print files store ink amounts inverted, as Adobe's encoders write them (255 is no ink); most
// CMYK and YCCK JPEGs follow that form. RGB is then the product of the inverted ink and black.
void inverted_cmyk_to_rgba(std::uint8_t* pixels, std::size_t pixel_count) {
  for (std::size_t i = 0; i < pixel_count; ++i, pixels += 4) {
    const unsigned k = pixels[3];
    for (int c = 0; c < 3; ++c) {
      pixels[c] = static_cast<std::uint8_t>((pixels[c] * k + 127) / 255);
    }
    pixels[3] = 255;
  }
}

// libjpeg's decompressor over bytes in memory, its header read.
class Decoder {
public:
  explicit Decoder(std::string_view bytes) {
    cinfo_.err = jpeg_std_error(&err_.base);
    err_.base.error_exit = on_error;
    err_.base.output_message = on_message;
    if (!create(&cinfo_, err_)) {
      failure_ = err_.message;
      return;
    }
    created_ = true;
    if (bytes.size() > std::numeric_limits<unsigned long>::max()) {
      failure_ = imaging::picture_too_large;
    } else if (!read_header(&cinfo_, err_, bytes)) {
      failure_ = err_.message;
    }
  }
  ~Decoder() {
    if (created_) {
      jpeg_destroy_decompress(&cinfo_);
    }
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  std::expected<imaging::PictureSize, std::string> size() const {
    if (!failure_.empty()) {
      return std::unexpected(failure_);
    }
    return imaging::PictureSize{cinfo_.image_width, cinfo_.image_height};
  }

  std::expected<imaging::RgbaImage, std::string> rgba() {
    auto picture = size();
    if (!picture) {
      return std::unexpected(picture.error());
    }
    const auto bytes = imaging::pixel_buffer_bytes(picture->width, picture->height, 4);
    if (!bytes) {
      return std::unexpected(std::string(imaging::picture_too_large));
    }
    // Ink is decoded to four bytes a pixel, the size of RGBA, and converted in place.
    const bool ink = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
    cinfo_.out_color_space = ink ? JCS_CMYK : JCS_EXT_RGBA;
    cinfo_.mem->max_memory_to_use = static_cast<long>(
        std::min<std::size_t>(std::max(*bytes, min_working_memory),
                              static_cast<std::size_t>(std::numeric_limits<long>::max())));
    for (int i = 0; i < cinfo_.num_components; ++i) {
      const jpeg_component_info& c = cinfo_.comp_info[i];
      monitor_.blocks += static_cast<std::uint64_t>(c.width_in_blocks) * c.height_in_blocks;
    }
    monitor_.base.progress_monitor = on_progress;
    cinfo_.progress = &monitor_.base;
    // Before the result is allocated: a picture refused for its scans or memory costs nothing.
    if (!start(&cinfo_, err_)) {
      return std::unexpected(std::string(err_.message));
    }

    imaging::RgbaImage image;
    image.width = picture->width;
    image.height = picture->height;
    image.pixels.resize(*bytes);
    if (!read_rows(&cinfo_, err_, image.pixels.data())) {
      return std::unexpected(std::string(err_.message));
    }
    if (ink) {
      inverted_cmyk_to_rgba(image.pixels.data(), *bytes / 4);
    }
    return image;
  }

private:
  jpeg_decompress_struct cinfo_{};
  ErrorManager err_{};
  ScanMonitor monitor_{};
  bool created_ = false;
  std::string failure_;
};

} // namespace

std::expected<imaging::PictureSize, std::string> jpeg_read_size(std::string_view bytes) {
  return Decoder(bytes).size();
}

std::expected<imaging::RgbaImage, std::string> jpeg_decode_rgba(std::string_view bytes) {
  return Decoder(bytes).rgba();
}

} // namespace plantora::platform
