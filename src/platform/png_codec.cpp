#include "platform/png_codec.hpp"

#include "imaging/pixel_limits.hpp"
#include "imaging/raster_codec.hpp"

#include <png.h>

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

std::expected<void, std::string> begin_read(png_image& image, std::string_view bytes) {
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    return std::unexpected(message_of(image));
  }
  return {};
}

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
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr) == 0) {
    return std::unexpected(message_of(png));
  }
  std::string out(size, '\0');
  if (png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr) == 0) {
    return std::unexpected(message_of(png));
  }
  out.resize(size);
  return out;
}

std::expected<imaging::PictureSize, std::string> png_read_size(std::string_view bytes) {
  png_image png{};
  ImageGuard guard{png};
  if (auto begun = begin_read(png, bytes); !begun) {
    return std::unexpected(begun.error());
  }
  return imaging::PictureSize{png.width, png.height};
}

std::expected<imaging::RgbaImage, std::string> png_decode_rgba(std::string_view bytes) {
  png_image png{};
  ImageGuard guard{png};
  if (auto begun = begin_read(png, bytes); !begun) {
    return std::unexpected(begun.error());
  }
  const auto size = imaging::pixel_buffer_bytes(png.width, png.height, 4);
  if (!size) {
    return std::unexpected(std::string(imaging::picture_too_large));
  }
  png.format = PNG_FORMAT_RGBA;
  imaging::RgbaImage image;
  image.width = png.width;
  image.height = png.height;
  image.pixels.resize(*size);
  if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
    return std::unexpected(message_of(png));
  }
  return image;
}

} // namespace plantora::platform
