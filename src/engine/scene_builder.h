// Helpers for building screens in code: screen elements placed by their
// rectangle in the 480x800 reference frame (origin top left, y down), the way
// a designer measures them.
#pragma once

#include <string>

#include "engine/drawing.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace platform::build {

/// A canvas root covering the reference frame.
SceneObject& CanvasRoot(Scene& scene, std::string name, int order);

/// An empty screen element whose rectangle is `frameRect` (reference pixels,
/// origin top left of the frame), under `parent`.
SceneObject& Element(Scene& scene, SceneObject& parent, std::string name, Rect frameRect);

/// An element with an image.
ImageElement& Image(Scene& scene, SceneObject& parent, std::string name, Rect frameRect, std::string picture,
                    Color color = Color::White());

/// An element with a text.
TextElement& Text(Scene& scene, SceneObject& parent, std::string name, Rect frameRect, std::string text, float fontSize,
                  Color color = Color::White(), TextAlign align = TextAlign::Center);

/// A button with a face picture and, when `label` is not empty, a child text.
Button& ImageButton(Scene& scene, SceneObject& parent, std::string name, Rect frameRect, std::string picture,
                    std::string label = {}, float fontSize = 26);

}  // namespace platform::build
