// Camera conversions and pick shapes.
#include "engine/drawing.h"

#include <cmath>

#include "engine/frame_digest.h"

namespace platform {

// Adds the look of cameras, picture drawers and canvases to a frame hash, converts between
// reference pixels and world points, and tests points against pick boxes.
void Camera::AddLook(FrameHash& hash) const {
    hash.Add(enabled);
    hash.Add(orthographicSize);
    hash.Add(background);
}

void PictureDrawer::AddLook(FrameHash& hash) const {
    hash.Add(enabled);
    hash.Add(picture.name);
    hash.Add(color);
    hash.Add(size);
    hash.Add(drawingOrder);
}

void Canvas::AddLook(FrameHash& hash) const {
    hash.Add(enabled);
    hash.Add(order);
}

Vec2 Camera::ScreenToWorld(Vec2 pixel) const {
    Vec3 eye = object().position();
    float upp = UnitsPerPixel();
    // Pixel y grows downwards and world y upwards, hence the swapped subtraction. At size 2.5 and
    // height 800 a pixel is 0.00625 units, so 160 pixels above the centre is 1 unit above the eye.
    return {eye.x + (pixel.x - kFrameCentre.x) * upp, eye.y + (kFrameCentre.y - pixel.y) * upp};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    Vec3 eye = object().position();
    float upp = UnitsPerPixel();
    return {kFrameCentre.x + (world.x - eye.x) / upp, kFrameCentre.y - (world.y - eye.y) / upp};
}

Vec2 PickShape::BoundsSize() const {
    Vec3 s = object().worldScale();
    // A mirrored object has a negative scale; without fabs its box could never be hit.
    return {std::fabs(size.x * s.x), std::fabs(size.y * s.y)};
}

bool PickShape::Contains(Vec2 world) const {
    Vec3 c = object().position();
    Vec2 half = BoundsSize() * 0.5f;
    return std::fabs(world.x - c.x) <= half.x && std::fabs(world.y - c.y) <= half.y;
}

}  // namespace platform
