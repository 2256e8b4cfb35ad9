#pragma once
// Pictures an SVG carries inside itself as data: URLs. The renderer decodes them at whatever size
// they announce, so a small file could ask for gigabytes; their sizes are read from their headers
// before anything is rendered. Nothing outside the document is looked at.

#include "imaging/rgba_image.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plantora::imaging {

// The decoder of animations keeps a list of the frames it has read and goes over it for each
// new one, so its time grows with the square of their number: 40,000 frames take seconds.
inline constexpr std::uint64_t max_embedded_gif_frames = 10'000;
// The decoder of embedded JPEGs shows a progressive picture after each of its scans, a whole
// pass over its pixels every time: scans times pixels, summed, may reach twelve passes over
// the largest picture allowed. Ordinary progressive files have up to ten scans.
inline constexpr std::uint64_t max_embedded_jpeg_passes = 12;
// That decoder may use 1 GiB. It draws nothing, and says nothing, of a JPEG it must hold whole
// as coefficients (a progressive one, or one whose first scan leaves components out) when
// those, with the rows of samples and the tables (more than 16 KiB) it keeps besides, need more.
inline constexpr std::uint64_t embedded_jpeg_memory = std::uint64_t{1} << 30;
inline constexpr std::uint64_t embedded_jpeg_tables = 16 * 1024;

// The pixel size the renderer gives an SVG document drawn as a picture inside another, 0 x 0
// when it draws nothing of it; none when it cannot size it. The renderer may decode the
// pictures that document embeds meanwhile, so they are checked first.
using EmbeddedSvgSize = std::function<std::optional<PictureSize>(std::string_view svg)>;

// Succeeds when every embedded picture (PNG, JPEG, GIF, WebP or SVG, also inside embedded SVGs)
// has a readable size within the picture limits, every frame of an animation counted, and all
// of them together stay within the pixel limit, the frame limit and the JPEG pass limit, and no
// JPEG needs more memory than its decoder may use. The document is read as the renderer reads
// it, so it must be XML the renderer accepts; an embedded SVG is sized by `svg_size`. The error
// names the first picture refused, or why the document could not be read, without a prefix. Throws
// std::bad_alloc when memory runs out.
std::expected<void, std::string> check_embedded_pictures(std::string_view svg,
                                                         const EmbeddedSvgSize& svg_size);

} // namespace plantora::imaging
