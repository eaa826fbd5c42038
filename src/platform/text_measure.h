// Widths of texts in the game's font, so that texts from outside are fitted to their boxes.
#pragma once

#include <string_view>

namespace platform {

/// Measures one line of UTF-8 text as the renderer draws it.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    /// The width of `line` (UTF-8, no line break) in reference pixels, drawn
    /// `fontSize` reference pixels high in the bold or the regular weight.
    virtual float Width(std::string_view line, float fontSize, bool bold) const = 0;
};

}  // namespace platform
