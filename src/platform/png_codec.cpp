#include "platform/png_codec.hpp"

#include "imaging/pixel_limits.hpp"
#include "imaging/raster_codec.hpp"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace plantora::platform {

namespace {

// Frees what libpng holds for the image on every way out.
struct ImageGuard {
  png_image& image;
  ~ImageGuard() { png_image_free(&image); }
};

std::string message_of(const png_image& image) {
  return image.message[0] != '\0' ? std::string(image.message) : std::string("unknown error");
}

// What the libpng callbacks share. Plain data only: libpng leaves an error through longjmp.
struct ReadState {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  char message[256] = "unknown error";
};

[[noreturn]] void on_error(png_structp png, png_const_charp text) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", text);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t count) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  if (count > state->size - state->pos) {
    png_error(png, "Read Error");
  }
  std::memcpy(out, state->data + state->pos, count);
  state->pos += count;
}

// Chunks that only carry text or colour profiles: skipped unread, so their compressed contents
// cost neither time nor memory.
constexpr png_byte skipped_chunks[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf";

// The functions that call setjmp hold no object with a destructor, since a longjmp out of
// libpng would skip it.
bool read_info(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped_chunks,
                              static_cast<int>(sizeof skipped_chunks / 5));
  png_read_info(png, info);
  return true;
}

// Every colour type and depth to 8-bit straight RGBA. No gamma handling is asked for, so the
// samples keep their values whatever gAMA or sRGB say: 16-bit samples are only scaled.
bool set_rgba_transforms(png_structp png, png_infop info, png_size_t* row_bytes) {
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  const int color = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (color == PNG_COLOR_TYPE_PALETTE) {
    png_set_palette_to_rgb(png);
  }
  if (color == PNG_COLOR_TYPE_GRAY && depth < 8) {
    png_set_expand_gray_1_2_4_to_8(png);
  }
  if (has_trns) {
    png_set_tRNS_to_alpha(png);
  }
  // The high byte of each sample, no gamma change: the same colours the SVG renderer gives the
  // same picture embedded in a drawing.
  if (depth == 16) {
    png_set_strip_16(png);
  }
  if ((color & PNG_COLOR_MASK_COLOR) == 0) {
    png_set_gray_to_rgb(png);
  }
  if ((color & PNG_COLOR_MASK_ALPHA) == 0 && !has_trns) {
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *row_bytes = png_get_rowbytes(png, info);
  return true;
}

bool read_rows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  png_read_image(png, rows);
  return true;
}

// libpng's full reading interface on bytes in memory.
class PngReader {
public:
  explicit PngReader(std::string_view bytes) {
    state_.data = reinterpret_cast<const unsigned char*>(bytes.data());
    state_.size = bytes.size();
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state_, on_error, on_warning);
    if (png_ != nullptr) {
      info_ = png_create_info_struct(png_);
      png_set_read_fn(png_, &state_, on_read);
    }
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  std::expected<imaging::PictureSize, std::string> header() {
    if (png_ == nullptr || info_ == nullptr) {
      return std::unexpected(std::string("Out of memory"));
    }
    if (!read_info(png_, info_)) {
      return std::unexpected(std::string(state_.message));
    }
    return imaging::PictureSize{png_get_image_width(png_, info_),
                                png_get_image_height(png_, info_)};
  }

  std::expected<imaging::RgbaImage, std::string> rgba() {
    auto size = header();
    if (!size) {
      return std::unexpected(size.error());
    }
    const auto bytes = imaging::pixel_buffer_bytes(size->width, size->height, 4);
    if (!bytes) {
      return std::unexpected(std::string(imaging::picture_too_large));
    }
    png_size_t row_bytes = 0;
    if (!set_rgba_transforms(png_, info_, &row_bytes)) {
      return std::unexpected(std::string(state_.message));
    }
    if (row_bytes != static_cast<png_size_t>(size->width) * 4) {
      return std::unexpected(std::string("unexpected row layout"));
    }
    imaging::RgbaImage image;
    image.width = size->width;
    image.height = size->height;
    image.pixels.resize(*bytes);
    std::vector<png_bytep> rows(size->height);
    for (std::uint32_t y = 0; y < size->height; ++y) {
      rows[y] = image.pixels.data() + static_cast<std::size_t>(y) * row_bytes;
    }
    if (!read_rows(png_, rows.data())) {
      return std::unexpected(std::string(state_.message));
    }
    return image;
  }

private:
  ReadState state_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

} // namespace

std::expected<std::string, std::string> png_encode_rgba(const imaging::RgbaImage& image) {
  if (!imaging::pixel_buffer_bytes(image.width, image.height, 4) ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return std::unexpected(std::string("invalid picture size"));
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  ImageGuard guard{png};
  // One compression pass into room for the worst case. The room is left uninitialised, so only
  // the pages the compressed stream reaches are ever touched.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  const std::unique_ptr<char[]> room(new char[size]);
  if (png_image_write_to_memory(&png, room.get(), &size, 0, image.pixels.data(), 0, nullptr) == 0) {
    return std::unexpected(message_of(png));
  }
  return std::string(room.get(), size);
}

std::expected<imaging::PictureSize, std::string> png_read_size(std::string_view bytes) {
  return PngReader(bytes).header();
}

std::expected<imaging::RgbaImage, std::string> png_decode_rgba(std::string_view bytes) {
  return PngReader(bytes).rgba();
}

} // namespace plantora::platform
