#pragma once
// Dear ImGui without any backend: a context, a display size, a built font atlas, and frames
// driven by hand with synthetic mouse, keys and text.

#include "ui/input/key_codes.hpp"

#include <imgui.h>

#include <functional>

namespace plantora::testing {

class HeadlessImGui {
public:
  explicit HeadlessImGui(ImVec2 display = {1400.0f, 900.0f}) {
    IMGUI_CHECKVERSION();
    ctx_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = display;
    io.DeltaTime = 1.0f / 60.0f;
    // As the OpenGL 3 backend: large draw lists are split by vertex offset.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    // The old key API: the same slots as the window shell (GLFW key codes).
    namespace k = plantora::ui::keys;
    io.KeyMap[ImGuiKey_Tab] = k::Tab;
    io.KeyMap[ImGuiKey_LeftArrow] = k::Left;
    io.KeyMap[ImGuiKey_RightArrow] = k::Right;
    io.KeyMap[ImGuiKey_UpArrow] = k::Up;
    io.KeyMap[ImGuiKey_DownArrow] = k::Down;
    io.KeyMap[ImGuiKey_PageUp] = k::PageUp;
    io.KeyMap[ImGuiKey_PageDown] = k::PageDown;
    io.KeyMap[ImGuiKey_Home] = k::Home;
    io.KeyMap[ImGuiKey_End] = k::End;
    io.KeyMap[ImGuiKey_Insert] = k::Insert;
    io.KeyMap[ImGuiKey_Delete] = k::Delete;
    io.KeyMap[ImGuiKey_Backspace] = k::Backspace;
    io.KeyMap[ImGuiKey_Space] = k::Space;
    io.KeyMap[ImGuiKey_Enter] = k::Enter;
    io.KeyMap[ImGuiKey_Escape] = k::Escape;
    io.KeyMap[ImGuiKey_KeyPadEnter] = k::KeypadEnter;
    io.KeyMap[ImGuiKey_A] = 'A';
    io.KeyMap[ImGuiKey_C] = 'C';
    io.KeyMap[ImGuiKey_V] = 'V';
    io.KeyMap[ImGuiKey_X] = 'X';
    io.KeyMap[ImGuiKey_Y] = 'Y';
    io.KeyMap[ImGuiKey_Z] = 'Z';
  }
  ~HeadlessImGui() { ImGui::DestroyContext(ctx_); }
  HeadlessImGui(const HeadlessImGui&) = delete;
  HeadlessImGui& operator=(const HeadlessImGui&) = delete;

  ImGuiIO& io() { return ImGui::GetIO(); }

  // Runs one frame: NewFrame, `body`, Render.
  void frame(const std::function<void()>& body) {
    ImGui::NewFrame();
    body();
    ImGui::Render();
  }

  void mouse_to(ImVec2 p) { io().MousePos = p; }
  void mouse_button(int button, bool down) { io().MouseDown[button] = down; }
  // Key slots as in ui/input/key_codes.hpp; letters are 'A'..'Z'.
  void key(int slot, bool down) { io().KeysDown[slot] = down; }
  void ctrl(bool down) { io().KeyCtrl = down; }
  void shift(bool down) { io().KeyShift = down; }
  void type_text(const char* utf8) { io().AddInputCharactersUTF8(utf8); }

private:
  ImGuiContext* ctx_ = nullptr;
};

} // namespace plantora::testing
