#include "platform/jpeg_codec.hpp"

#include "imaging/pixel_limits.hpp"
#include "imaging/raster_codec.hpp"

#include <turbojpeg.h>

#include <limits>

namespace plantora::platform {

namespace {

class Decompressor {
public:
  Decompressor() : handle_(tjInitDecompress()) {}
  ~Decompressor() {
    if (handle_ != nullptr) {
      tjDestroy(handle_);
    }
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  tjhandle get() const { return handle_; }
  std::string error() const { return tjGetErrorStr2(handle_); }

private:
  tjhandle handle_;
};

struct Header {
  int width = 0;
  int height = 0;
  int colorspace = TJCS_YCbCr;
};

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

std::expected<Header, std::string> read_header(const Decompressor& tj, std::string_view bytes) {
  if (tj.get() == nullptr) {
    return std::unexpected(std::string(tjGetErrorStr2(nullptr)));
  }
  if (bytes.size() > std::numeric_limits<unsigned long>::max()) {
    return std::unexpected(std::string(imaging::picture_too_large));
  }
  Header h;
  int subsampling = 0;
  if (tjDecompressHeader3(tj.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<unsigned long>(bytes.size()), &h.width, &h.height,
                          &subsampling, &h.colorspace) != 0) {
    return std::unexpected(tj.error());
  }
  if (h.width <= 0 || h.height <= 0) {
    return std::unexpected(std::string("Invalid image dimensions"));
  }
  return h;
}

} // namespace

std::expected<imaging::PictureSize, std::string> jpeg_read_size(std::string_view bytes) {
  Decompressor tj;
  auto h = read_header(tj, bytes);
  if (!h) {
    return std::unexpected(h.error());
  }
  return imaging::PictureSize{static_cast<std::uint32_t>(h->width),
                              static_cast<std::uint32_t>(h->height)};
}

std::expected<imaging::RgbaImage, std::string> jpeg_decode_rgba(std::string_view bytes) {
  Decompressor tj;
  auto h = read_header(tj, bytes);
  if (!h) {
    return std::unexpected(h.error());
  }
  const auto size = imaging::pixel_buffer_bytes(static_cast<std::uint64_t>(h->width),
                                                static_cast<std::uint64_t>(h->height), 4);
  if (!size) {
    return std::unexpected(std::string(imaging::picture_too_large));
  }
  imaging::RgbaImage image;
  image.width = static_cast<std::uint32_t>(h->width);
  image.height = static_cast<std::uint32_t>(h->height);
  image.pixels.resize(*size);
  // TurboJPEG does not turn ink into RGB: CMYK comes out as four bytes a pixel, the size of RGBA,
  // and is converted in place.
  const bool ink = h->colorspace == TJCS_CMYK || h->colorspace == TJCS_YCCK;
  if (tjDecompress2(tj.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<unsigned long>(bytes.size()), image.pixels.data(), h->width, 0,
                    h->height, ink ? TJPF_CMYK : TJPF_RGBA, 0) != 0 &&
      tjGetErrorCode(tj.get()) != TJERR_WARNING) {
    // A warning (a cut file, say) still leaves a picture, as viewers show it.
    return std::unexpected(tj.error());
  }
  if (ink) {
    inverted_cmyk_to_rgba(image.pixels.data(), *size / 4);
  }
  return image;
}

} // namespace plantora::platform
