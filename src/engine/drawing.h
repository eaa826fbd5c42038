// Drawing in the world: the camera, picture drawers, pick shapes, canvases.
#pragma once

#include "engine/resources.h"
#include "engine/scene.h"
#include "platform/math.h"

namespace platform {

/// An orthographic camera looking down the z axis from its object's position.
class Camera : public Component {
public:
    /// Half the visible height, in world units. The visible width follows
    /// from the reference frame's aspect.
    float orthographicSize = 2.5f;
    Color background{0.12f, 0.10f, 0.20f, 1};
    void AddLook(FrameHash& hash) const override;

    /// World units per reference pixel.
    float UnitsPerPixel() const { return orthographicSize * 2 / static_cast<float>(kReferenceFrame.height); }
    /// A reference-frame pixel (origin top left) to a world point, depth dropped.
    Vec2 ScreenToWorld(Vec2 pixel) const;
    /// A world point to a reference-frame pixel (origin top left).
    Vec2 WorldToScreen(Vec3 world) const;
};

/// Draws a picture centred on its object, `size` world units at scale 1,
/// scaled and turned with the object.
class PictureDrawer : public Component {
public:
    Picture picture;
    Color color = Color::White();
    Vec2 size{1, 1};
    /// Higher orders are drawn later (on top); ties keep creation order.
    int drawingOrder = 0;
    void AddLook(FrameHash& hash) const override;
};

/// An axis-aligned box that point picks can hit, `size` world units at
/// scale 1, centred on its object.
class PickShape : public Component {
public:
    Vec2 size{1, 1};
    /// Width and height of the box at the object's world scale.
    Vec2 BoundsSize() const;
    bool Contains(Vec2 world) const;
};

/// The root of screen elements. Its children are laid out in reference
/// pixels of the 480x800 frame, origin at the centre, y up. Canvases with a
/// negative order are drawn behind the world, the others in front of it,
/// lower orders first.
class Canvas : public Component {
public:
    int order = 0;
    void AddLook(FrameHash& hash) const override;
};

}  // namespace platform
