/*
 * Wraps Dear ImGui's context and its GLFW and OpenGL 3 backends for one window. init creates the
 * context and attaches both backends, noting which attached, and each frame then runs begin_frame
 * followed by render.
 */
#include "platform/imgui_gl.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace plantora::platform {

// Shuts down only the backends that init attached, then the context, so an init that failed part
// way still tears down cleanly.
ImGuiGl::~ImGuiGl() {
  if (gl_backend_) {
    ImGui_ImplOpenGL3_Shutdown();
  }
  if (glfw_backend_) {
    ImGui_ImplGlfw_Shutdown();
  }
  if (context_ != nullptr) {
    ImGui::DestroyContext(context_);
  }
}

std::expected<void, std::string> ImGuiGl::init(GLFWwindow* window) {
  IMGUI_CHECKVERSION();
  window_ = window;
  context_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Nothing of the UI is kept between runs.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  // The window shell installs the callbacks itself and forwards them.
  glfw_backend_ = ImGui_ImplGlfw_InitForOpenGL(window, false);
  if (!glfw_backend_) {
    return std::unexpected("the GUI toolkit could not attach to the window");
  }
  gl_backend_ = ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!gl_backend_) {
    return std::unexpected("the GUI toolkit could not set up OpenGL 3.3 drawing");
  }
  return {};
}

void ImGuiGl::begin_frame(float scale, const std::function<void(ImGuiIO&)>& feed_input) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  // A 1600-wide window at scale 2 lays out 800 logical pixels, each drawn as 2 framebuffer pixels;
  // a scale of zero or below is ignored.
  if (scale > 0.0f && scale != 1.0f) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize.x /= scale;
    io.DisplaySize.y /= scale;
    io.DisplayFramebufferScale.x *= scale;
    io.DisplayFramebufferScale.y *= scale;
    // An absent mouse carries a marker position that is left unscaled so ImGui still recognises
    // it.
    if (ImGui::IsMousePosValid(&io.MousePos)) {
      io.MousePos.x /= scale;
      io.MousePos.y /= scale;
    }
  }
  if (feed_input) {
    feed_input(ImGui::GetIO());
  }
  ImGui::NewFrame();
}

void ImGuiGl::render() {
  ImGui::Render();
  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window_, &width, &height);
  glViewport(0, 0, width, height);
  glClearColor(0.106f, 0.106f, 0.106f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace plantora::platform
