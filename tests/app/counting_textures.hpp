#pragma once
// Textures that only count: what was uploaded under which name, and which are still held.

#include "ui/canvas/background_texture.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace plantora::testing {

class CountingTextures final : public ui::TexturePort {
public:
  std::optional<ui::TextureId> upload(const imaging::RgbaImage& image,
                                      std::string_view name) override {
    uploads.push_back({std::string(name), image.size()});
    live.push_back(next);
    return next++;
  }
  void release(ui::TextureId texture) override { std::erase(live, texture); }

  struct Upload {
    std::string name;
    imaging::PictureSize size;
  };
  std::vector<Upload> uploads;
  std::vector<ui::TextureId> live;
  ui::TextureId next = 1;
};

} // namespace plantora::testing
