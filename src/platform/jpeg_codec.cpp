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
};

std::expected<Header, std::string> read_header(const Decompressor& tj, std::string_view bytes) {
  if (tj.get() == nullptr) {
    return std::unexpected(std::string(tjGetErrorStr2(nullptr)));
  }
  if (bytes.size() > std::numeric_limits<unsigned long>::max()) {
    return std::unexpected(std::string(imaging::picture_too_large));
  }
  Header h;
  int subsampling = 0;
  int colorspace = 0;
  if (tjDecompressHeader3(tj.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<unsigned long>(bytes.size()), &h.width, &h.height,
                          &subsampling, &colorspace) != 0) {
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
  if (tjDecompress2(tj.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<unsigned long>(bytes.size()), image.pixels.data(), h->width, 0,
                    h->height, TJPF_RGBA, 0) != 0 &&
      tjGetErrorCode(tj.get()) != TJERR_WARNING) {
    // A warning (a cut file, say) still leaves a picture, as viewers show it.
    return std::unexpected(tj.error());
  }
  return image;
}

} // namespace plantora::platform
