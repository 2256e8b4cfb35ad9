/*
 * Uploads RGBA images as GL textures with linear filtering and edges clamped, and deletes them by
 * id. upload rejects empty images, pixel buffers that are not exactly width x height x 4 bytes,
 * and any side larger than GL_MAX_TEXTURE_SIZE. It restores the caller's texture binding before it
 * returns.
 */
#include "platform/gl_texture.hpp"

#include <GLFW/glfw3.h>

namespace plantora::platform {

std::optional<ui::TextureId> GlTextures::upload(const imaging::RgbaImage& image,
                                                std::string_view /*name*/) {
  // A 3x2 image, for example, must carry exactly 24 bytes.
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    return std::nullopt;
  GLint max_side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
  if (image.width > static_cast<std::uint32_t>(max_side) ||
      image.height > static_cast<std::uint32_t>(max_side))
    return std::nullopt;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4); // RGBA rows need no padding
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width),
               static_cast<GLsizei>(image.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.pixels.data());
  // Any GL error after the upload, such as no memory for the storage, deletes the new texture and
  // yields none.
  const bool ok = glGetError() == GL_NO_ERROR;
  // The caller's binding is restored whether or not the upload succeeded.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  if (!ok) {
    glDeleteTextures(1, &texture);
    return std::nullopt;
  }
  // The GL name itself serves as the TextureId, and release casts it back.
  return static_cast<ui::TextureId>(texture);
}

void GlTextures::release(ui::TextureId texture) {
  const auto name = static_cast<GLuint>(texture);
  glDeleteTextures(1, &name);
}

} // namespace plantora::platform
