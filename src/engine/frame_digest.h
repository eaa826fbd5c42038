// The digest of what a frame shows: two frames with the same digest look the
// same, so the engine draws a frame only when the digest changed.
//
// Every component that changes the picture feeds what it looks like into the
// digest (Component::AddLook); the engine adds each shown object's place in
// the hierarchy and its transform, the toast and the drawable size. Anything
// a component does to the picture therefore shows up in the digest without
// the component having to report it: a moved, scaled, turned, tinted, shown,
// hidden, re-texted or refilled object, a new screen, the camera moving.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/math.h"

namespace platform {

class Scene;
struct Services;

/// A 64-bit running hash of values (a multiply-xorshift mix per word).
class FrameHash {
public:
    void Add(std::uint64_t v) {
        h_ ^= v + 0x9E3779B97F4A7C15ull + (h_ << 6) + (h_ >> 2);
        h_ *= 0xBF58476D1CE4E5B9ull;
        h_ ^= h_ >> 31;
    }
    void Add(int v) { Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    void Add(bool v) { Add(static_cast<std::uint64_t>(v ? 1 : 2)); }
    void Add(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Add(static_cast<std::uint64_t>(bits));
    }
    void Add(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Add(bits);
    }
    void Add(Vec2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(Vec3 v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const Color& c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    void Add(std::string_view s) {
        Add(static_cast<std::uint64_t>(s.size()));
        std::uint64_t word = 0;
        std::size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            std::memcpy(&word, s.data() + i, 8);
            Add(word);
        }
        word = 0;
        std::memcpy(&word, s.data() + i, s.size() - i);
        Add(word);
    }
    void Add(const char* s) { Add(std::string_view(s)); }

    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0x84222325CBF29CE4ull;
};

/// The digest of the frame `scene` would draw now.
std::uint64_t FrameDigest(const Scene& scene, const Services& services);

}  // namespace platform
