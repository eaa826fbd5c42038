// Fuzz target: the SVG root rewriting applied to every picture before it is
// rasterised (the pictures come from the assets folder, --assets DIR).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backends/sdl/svg_size.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes choose the drawn size, as the game asks for 1 to
    // a few thousand pixels.
    if (size < 2) return 0;
    int width = 1 + data[0] * 16;
    int height = 1 + data[1] * 16;
    std::string_view svg(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string out = platform::SvgAtSize(svg, width, height);
    if (out.empty()) return 0;
    // The root now asks for exactly the drawn size.
    const std::string drawn = " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
    if (out.find(drawn) == std::string::npos) std::abort();
    return 0;
}
