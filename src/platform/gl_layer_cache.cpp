/*
 * Renders each canvas layer's Dear ImGui draw data into a texture of its own through a framebuffer
 * object, one per slot, and draws that texture back as a single rectangle. The GL entry points it
 * needs are looked up into a file-wide table when a cache is built. If any of them is missing, the
 * cache is unusable and render_layer returns 0 on every call. render_layer puts back the
 * framebuffer, texture, clear colour, viewport and scissor state it changes. add_picture surrounds
 * the image with callbacks that switch to premultiplied blending and back.
 */
#include "platform/gl_layer_cache.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>

#include <cmath>

namespace plantora::platform {
namespace {

// Framebuffer objects and separate blending are not part of the GL that libGL exports by itself.
struct GlFunctions {
  PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebuffer_texture_2d = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status = nullptr;
  PFNGLBLENDFUNCSEPARATEPROC blend_func_separate = nullptr;

  // glfwGetProcAddress needs a current context, which is why a cache must be built with the
  // window's context current. The result is false when any of the six lookups failed.
  bool load() {
    gen_framebuffers =
        reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(glfwGetProcAddress("glGenFramebuffers"));
    delete_framebuffers =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(glfwGetProcAddress("glDeleteFramebuffers"));
    bind_framebuffer =
        reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(glfwGetProcAddress("glBindFramebuffer"));
    framebuffer_texture_2d = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(
        glfwGetProcAddress("glFramebufferTexture2D"));
    check_framebuffer_status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
        glfwGetProcAddress("glCheckFramebufferStatus"));
    blend_func_separate =
        reinterpret_cast<PFNGLBLENDFUNCSEPARATEPROC>(glfwGetProcAddress("glBlendFuncSeparate"));
    return gen_framebuffers && delete_framebuffers && bind_framebuffer && framebuffer_texture_2d &&
           check_framebuffer_status && blend_func_separate;
  }
};
// One table serves every cache, and each constructor loads it again.
GlFunctions gl;

// The colour in the texture is already multiplied by its alpha, so the source is added at full
// weight, and alpha is treated the same way.
void premultiplied_blend(const ImDrawList* /*list*/, const ImDrawCmd* /*cmd*/) {
  gl.blend_func_separate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace

GlLayerCache::GlLayerCache() : usable_(gl.load()) {}

GlLayerCache::~GlLayerCache() {
  for (Target& t : targets_) {
    if (t.framebuffer != 0) {
      gl.delete_framebuffers(1, &t.framebuffer);
    }
    if (t.texture != 0) {
      glDeleteTextures(1, &t.texture);
    }
  }
}

ui::TextureId GlLayerCache::render_layer(int slot, const ImDrawData& data) {
  // GL never hands out 0 as a texture name, so 0 stands for no picture.
  if (!usable_ || slot < 0) {
    return 0;
  }
  // The size is in framebuffer pixels: an 800x600 display at scale 2 gives a 1600x1200 texture.
  const int width = static_cast<int>(std::lround(data.DisplaySize.x * data.FramebufferScale.x));
  const int height = static_cast<int>(std::lround(data.DisplaySize.y * data.FramebufferScale.y));
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  // An empty display, or one wider or taller than GL_MAX_TEXTURE_SIZE, gets no texture.
  if (width <= 0 || height <= 0 || width > max_size || height > max_size) {
    return 0;
  }
  // Slots grow the vector on demand; the slots skipped in between stay zeroed and own no GL
  // objects.
  if (static_cast<std::size_t>(slot) >= targets_.size()) {
    targets_.resize(static_cast<std::size_t>(slot) + 1);
  }
  Target& t = targets_[static_cast<std::size_t>(slot)];

  GLint last_framebuffer = 0;
  GLint last_texture = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &last_framebuffer);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
  // The texture and the framebuffer are made together, so a nonzero texture means both exist.
  if (t.texture == 0) {
    glGenTextures(1, &t.texture);
    gl.gen_framebuffers(1, &t.framebuffer);
  }
  gl.bind_framebuffer(GL_FRAMEBUFFER, t.framebuffer);
  // Storage is reallocated only when the size changes; at the same size the texture is reused and
  // the clear below wipes the old layer.
  if (t.width != width || t.height != height) {
    glBindTexture(GL_TEXTURE_2D, t.texture);
    // One texel per framebuffer pixel, sampled as is.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.framebuffer_texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    t.width = width;
    t.height = height;
  }
  ui::TextureId result = 0;
  // An incomplete framebuffer leaves the result at 0, but the bindings are still restored below.
  if (gl.check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    GLfloat last_clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, last_clear);
    GLint last_viewport[4];
    glGetIntegerv(GL_VIEWPORT, last_viewport);
    const GLboolean last_scissor = glIsEnabled(GL_SCISSOR_TEST);
    // With the scissor test on, the clear would reach only the caller's scissor rectangle.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    // The clear is to transparent black, which is the same in premultiplied and straight form.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The backend sets its own viewport and blending and restores them, but not the framebuffer.
    ImGui_ImplOpenGL3_RenderDrawData(const_cast<ImDrawData*>(&data));
    glClearColor(last_clear[0], last_clear[1], last_clear[2], last_clear[3]);
    glViewport(last_viewport[0], last_viewport[1], last_viewport[2], last_viewport[3]);
    if (last_scissor) {
      glEnable(GL_SCISSOR_TEST);
    }
    result = t.texture;
  }
  // This runs on both the success and the failure path, so the caller's bindings always come back.
  gl.bind_framebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(last_framebuffer));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
  return result;
}

void GlLayerCache::add_picture(ImDrawList& list, ui::TextureId texture,
                               const ui::ScreenRect& area) {
  // The callback runs at render time, just before the image is drawn.
  list.AddCallback(premultiplied_blend, nullptr);
  // GL textures start at the bottom row.
  list.AddImage(reinterpret_cast<ImTextureID>(texture), ImVec2(area.min.x, area.min.y),
                ImVec2(area.max.x, area.max.y), ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
  // This makes the backend apply its own render state again, including its blending, for the draws
  // that follow.
  list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

} // namespace plantora::platform
