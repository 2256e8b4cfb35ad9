#pragma once
// A shell that ignores every request: for frames whose repaints and clipboard nobody checks.

#include "ui/ports/shell.hpp"

#include <string_view>

namespace plantora::testing {

class NullShell final : public ui::Shell {
public:
  void request_repaint() override {}
  void request_repaint_after(double) override {}
  void close() override {}
  void set_clipboard_text(std::string_view) override {}
};

} // namespace plantora::testing
