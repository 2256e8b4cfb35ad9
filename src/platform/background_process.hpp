#pragma once
// Background pictures loaded by a helper process: a render that would take minutes is ended at
// once by ending the process, and its memory goes with it. The helper is started afresh for each
// picture (never forked from this process, whose GUI and GL threads a fork would not carry).

#include "imaging/background_method.hpp"
#include "platform/helper_limits.hpp"

#include <filesystem>

namespace plantora::platform {

class BackgroundProcess final : public imaging::BackgroundMethod {
public:
  explicit BackgroundProcess(std::filesystem::path helper, HelperLimits limits = {})
      : helper_(std::move(helper)), limits_(limits) {}
  // "plantora-background" in the folder of the running program; empty when that is unknown.
  static std::filesystem::path helper_beside_program();

  // A helper that ends without a whole answer gives: "The picture loader was stopped" when
  // `stop` ended it; a failure that "took too long to draw" past its processor time, or that
  // "needs too much memory" past its address space; else "The picture loader stopped
  // unexpectedly", followed by " (signal N)" when a signal ended it.
  imaging::BackgroundResult load(const std::string& path, imaging::LoadStop& stop) const override;

private:
  std::filesystem::path helper_;
  HelperLimits limits_;
};

} // namespace plantora::platform
