// Text widths a test can count: the stand-in for the renderer's font.
#pragma once

#include <string_view>

#include "platform/text_measure.h"
#include "platform/utf8.h"

namespace platform {

/// Every character half the font size wide, a wide East Asian character the
/// whole font size, marks over a character nothing; bold or not alike.
class FixedTextMeasure final : public TextMeasure {
public:
    float Width(std::string_view line, float fontSize, bool /*bold*/) const override {
        float ems = 0;
        for (std::size_t at = 0; at < line.size();) {
            const char32_t c = NextCodePoint(line, at);
            ems += IsCombining(c) ? 0.0f : IsWide(c) ? 1.0f : 0.5f;
        }
        return ems * fontSize;
    }
};

}  // namespace platform
