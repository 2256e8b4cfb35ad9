/*
 * Runs inside the helper process: it applies its limits and reads the whole input stream as the
 * picture's path. It loads the picture with the SVG renderer and PNG/JPEG codec, then writes
 * either a failure text or a header followed by the raw pixels. The exit code tells whether that
 * answer went out.
 */
#include "platform/background_helper.hpp"

#include "platform/background_wire.hpp"
#include "platform/png_jpeg_codec.hpp"
#include "platform/rsvg_renderer.hpp"

#include <cerrno>
#include <string>
#include <unistd.h>
#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#endif

namespace plantora::platform {

namespace {

bool write_all(int fd, const char* data, std::size_t size) {
  // Loops because write may take only part of the buffer; zero, or an error other than EINTR,
  // gives up.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

int run_background_helper(int in, int out, const HelperLimits& limits, bool (*memory_ran_out)()) {
#ifdef __linux__
  // Ends with the thread that waits for it, should the program die without stopping it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (!apply_helper_limits(limits))
    return 1;
  std::string path;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return 1;
    if (n == 0)
      break;
    path.append(buffer, static_cast<std::size_t>(n));
  }
  const RsvgRenderer renderer;
  const PngJpegCodec codec;
  const imaging::BackgroundResult picture = imaging::load_background_picture(path, renderer, codec);
  // Checked before the result is used: a load that lost an allocation may still return a picture
  // with parts missing, so it gets no answer at all.
  if (memory_ran_out())
    return helper_out_of_memory_exit;
  if (!picture) {
    const std::string answer = wire_failure + picture.error();
    return write_all(out, answer.data(), answer.size()) ? 0 : 1;
  }
  const std::string header = wire_picture_header(*picture);
  const auto& pixels = picture->image.pixels;
  const bool sent = write_all(out, header.data(), header.size()) &&
                    write_all(out, reinterpret_cast<const char*>(pixels.data()), pixels.size());
  return sent ? 0 : 1;
}

} // namespace plantora::platform
