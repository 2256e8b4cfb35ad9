#pragma once
// The SVG renderer on librsvg and cairo.

#include "imaging/svg_renderer.hpp"

namespace plantora::platform {

class RsvgRenderer final : public imaging::SvgRenderer {
public:
  std::expected<std::unique_ptr<imaging::SvgPicture>, std::string>
  parse(std::string_view svg) const override;
  std::optional<imaging::PictureSize> embedded_svg_size(std::string_view svg) const override;
};

} // namespace plantora::platform
