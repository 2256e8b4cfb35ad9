#pragma once
// Pictures an SVG carries inside itself as data: URLs. The renderer decodes them at whatever size
// they announce, so a small file could ask for gigabytes; their sizes are read from their headers
// before anything is rendered. Nothing outside the document is looked at.

#include <expected>
#include <string>
#include <string_view>

namespace plantora::imaging {

// Succeeds when every embedded picture (PNG, JPEG, GIF, WebP or SVG, also inside embedded SVGs)
// has a readable size within the picture limits, every frame of an animation counted, and all
// of them together stay within the pixel limit. The document is read as the renderer reads it,
// so it must be XML the renderer accepts. The error names the first picture refused, or why the
// document could not be read, without a prefix. Throws std::bad_alloc when memory runs out.
std::expected<void, std::string> check_embedded_pictures(std::string_view svg);

} // namespace plantora::imaging
