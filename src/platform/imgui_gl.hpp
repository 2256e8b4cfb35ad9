#pragma once
// Dear ImGui on a GLFW window with OpenGL 3.3: the context, both backends and one frame's
// begin and end. The window's own callbacks forward input here (see window_shell.cpp).

#include <expected>
#include <functional>
#include <string>

struct GLFWwindow;
struct ImGuiContext;
struct ImGuiIO;

namespace plantora::platform {

class ImGuiGl {
public:
  ImGuiGl() = default;
  ~ImGuiGl();
  ImGuiGl(const ImGuiGl&) = delete;
  ImGuiGl& operator=(const ImGuiGl&) = delete;

  // Needs the window's GL context current.
  std::expected<void, std::string> init(GLFWwindow* window);

  // `scale` is window coordinates per logical pixel: ImGui lays out in logical pixels.
  // `feed_input` runs after the backends' input pass, before ImGui's frame begins.
  void begin_frame(float scale, const std::function<void(ImGuiIO&)>& feed_input = {});
  // Renders the frame into the back buffer over the clear colour.
  void render();

private:
  ImGuiContext* context_ = nullptr;
  GLFWwindow* window_ = nullptr;
  bool glfw_backend_ = false;
  bool gl_backend_ = false;
};

} // namespace plantora::platform
