/*
 * Holds the canvas and minimap palette as compile-time constants for the painters, grouped as the
 * canvas backdrop and grid, the elements with their selection and editing overlays, and the
 * minimap box with its contents. Entries with an alpha below 255 blend with whatever is already
 * drawn beneath them.
 */
#pragma once
// The fixed colours of the canvas and the minimap (unmultiplied RGBA).

#include "ui/paint/painter.hpp"

namespace plantora::ui::colors {

// Backdrop behind everything; the grid's alpha of 100 lets its lines blend into this fill.
inline constexpr Rgba CANVAS_FILL{10, 10, 20, 255};
inline constexpr Rgba GRID_LINE{50, 50, 80, 100};
inline constexpr Rgba VIEWBOX_OUTLINE{80, 80, 120, 255};

// Element drawing and editing overlays; the handle line and rubber band reuse the rotate-handle
// and selection hues at an alpha of 128.
inline constexpr Rgba DEFAULT_FILL{30, 30, 58, 255};
inline constexpr Rgba DEFAULT_STROKE{74, 74, 122, 255};
inline constexpr Rgba SELECTION{100, 200, 255, 255};
inline constexpr Rgba ROTATE_HANDLE{255, 150, 100, 255};
inline constexpr Rgba BEZIER_HANDLE_LINE{255, 150, 100, 128};
inline constexpr Rgba RUBBER_BAND{100, 200, 255, 128};
inline constexpr Rgba ELEMENT_NAME{200, 200, 220, 255};

// The minimap's selected and viewport entries reuse the selection hue, with translucent fills over
// the box and opaque strokes.
inline constexpr Rgba MINIMAP_BOX_FILL{20, 20, 35, 220};
inline constexpr Rgba MINIMAP_BOX_OUTLINE{60, 60, 100, 255};
inline constexpr Rgba MINIMAP_FLOOR_OUTLINE{80, 80, 120, 255};
inline constexpr Rgba MINIMAP_SELECTED_FILL{100, 200, 255, 150};
inline constexpr Rgba MINIMAP_SELECTED_STROKE{100, 200, 255, 255};
inline constexpr Rgba MINIMAP_ELEMENT_FILL{50, 50, 90, 180};
inline constexpr Rgba MINIMAP_ELEMENT_STROKE{80, 80, 130, 255};
inline constexpr Rgba MINIMAP_VIEWPORT_FILL{100, 200, 255, 40};
inline constexpr Rgba MINIMAP_VIEWPORT_STROKE{100, 200, 255, 255};
inline constexpr Rgba MINIMAP_CAPTION{150, 150, 180, 255};
// The box's fill, opaque.
inline constexpr Rgba MINIMAP_CAPTION_PLATE{20, 20, 35, 255};

} // namespace plantora::ui::colors
