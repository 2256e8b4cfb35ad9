#pragma once
// Background pictures loaded by a helper process: a render that would take minutes is ended at
// once by ending the process, and its memory goes with it. The helper is started afresh for each
// picture (never forked from this process, whose GUI and GL threads a fork would not carry).

#include "imaging/background_method.hpp"

#include <filesystem>

namespace plantora::platform {

class BackgroundProcess final : public imaging::BackgroundMethod {
public:
  explicit BackgroundProcess(std::filesystem::path helper) : helper_(std::move(helper)) {}
  // "plantora-background" in the folder of the running program; empty when that is unknown.
  static std::filesystem::path helper_beside_program();

  imaging::BackgroundResult load(const std::string& path, imaging::LoadStop& stop) const override;

private:
  std::filesystem::path helper_;
};

} // namespace plantora::platform
