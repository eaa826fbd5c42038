// Rewrites an SVG document's root so that it rasterises at an exact pixel size.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// The SVG document with its root <svg> element set to `width` x `height`
/// pixels and told to stretch its view box over them (aspect not kept), so a
/// rasteriser that fits the picture into the size fills it exactly. A view
/// box is added from the old width and height when the root has none.
/// Returns an empty string when the text has no <svg> root element.
std::string SvgAtSize(std::string_view svg, int width, int height);

}  // namespace platform
