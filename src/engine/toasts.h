// Toasts: short messages at the bottom of the screen.
#pragma once

#include <string>
#include <utility>

namespace platform {

/// Short messages at the bottom of the screen for a few seconds.
class Toasts {
public:
    void Show(std::string text, float seconds = 2.5f) {
        text_ = std::move(text);
        left_ = seconds;
    }
    /// The message shown now, or empty.
    const std::string& current() const { return text_; }
    /// 1 while shown, fading to 0 over the last half second.
    float opacity() const { return left_ >= 0.5f ? 1.0f : left_ * 2; }
    void Advance(float seconds) {
        if (left_ > 0 && (left_ -= seconds) <= 0) text_.clear();
    }

private:
    std::string text_;
    float left_ = 0;
};

}  // namespace platform
