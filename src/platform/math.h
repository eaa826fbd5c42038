// Small value types of the 2D scene: vectors, colours, rectangles, and the
// reference frame the screens are laid out in.
#pragma once

#include <cmath>

namespace platform {

/// A point or size in two dimensions.
struct Vec2 {
    float x = 0;
    float y = 0;
    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vec2, Vec2) = default;
};

/// A point, size or scale in three dimensions (z is toward the viewer).
struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr bool operator==(Vec3, Vec3) = default;
    constexpr Vec2 xy() const { return {x, y}; }
};

inline float Length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

/// Moves `from` toward `to` by at most `maxStep`, landing exactly on `to`
/// when it is that close.
inline Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
    Vec3 d = to - from;
    float dist = Length(d);
    if (dist <= maxStep || dist == 0.0f) return to;
    return from + d * (maxStep / dist);
}

/// A rotation as a unit quaternion (x, y, z, w).
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;
    /// The turn of `degrees` counter-clockwise about the z axis. The angle is
    /// taken as it stands, not reduced to one turn: 360 degrees gives
    /// (0, 0, 0, -1), the same orientation with the other sign, as turning
    /// step by step gives it.
    static Quaternion AboutZ(float degrees) {
        const double half = static_cast<double>(degrees) * 3.14159265358979323846 / 360.0;
        return {0, 0, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half))};
    }
};

/// A colour with straight (not premultiplied) alpha, each component 0 to 1.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    friend constexpr bool operator==(Color, Color) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black(float alpha = 1) { return {0, 0, 0, alpha}; }
};

/// An axis-aligned rectangle: x, y of the top-left corner, width, height.
struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

/// A width and height in whole pixels.
struct FrameSize {
    int width = 0;
    int height = 0;
    /// The frame as a rectangle with its top-left corner at the origin.
    constexpr Rect rect() const { return {0, 0, static_cast<float>(width), static_cast<float>(height)}; }
};

/// The reference frame: every screen is laid out, and every tap and dump
/// position given, in its pixels (origin top left, y down). An output of any
/// other size shows it scaled uniformly and letterboxed.
inline constexpr FrameSize kReferenceFrame{480, 800};
/// The reference frame's centre in its pixels: where the world's origin is
/// drawn when the camera looks at it, and the origin of screen elements.
inline constexpr Vec2 kFrameCentre{kReferenceFrame.width / 2.0f, kReferenceFrame.height / 2.0f};

}  // namespace platform
