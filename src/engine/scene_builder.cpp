// Screen-building helpers.
#include "engine/scene_builder.h"

#include <cmath>

namespace platform::build {

// Creates screen objects and attaches their canvas, image, text or button components. Image, Text
// and ImageButton all place their object through Element, so a rectangle means the same in each,
// and they return the new component for the caller to adjust further.
SceneObject& CanvasRoot(Scene& scene, std::string name, int order) {
    auto& root = scene.CreateObject(std::move(name));
    root.rectSize = {kReferenceFrame.width, kReferenceFrame.height};
    root.AddComponent<Canvas>().order = order;
    return root;
}

SceneObject& Element(Scene& scene, SceneObject& parent, std::string name, Rect r) {
    auto& o = scene.CreateObject(std::move(name), &parent);
    o.rectSize = {r.w, r.h};
    // Positions are centres measured from the frame's centre with y up: with that centre at (240,
    // 400), {0, 0, 100, 50} gives (-190, 375).
    Vec3 centre{r.x + r.w / 2 - kFrameCentre.x, kFrameCentre.y - (r.y + r.h / 2), 0};
    o.SetPosition(centre);
    return o;
}

ImageElement& Image(Scene& scene, SceneObject& parent, std::string name, Rect r, std::string picture, Color color) {
    auto& img = Element(scene, parent, std::move(name), r).AddComponent<ImageElement>();
    img.picture = {std::move(picture)};
    img.color = color;
    return img;
}

TextElement& Text(Scene& scene, SceneObject& parent, std::string name, Rect r, std::string text, float fontSize,
                  Color color, TextAlign align) {
    auto& t = Element(scene, parent, std::move(name), r).AddComponent<TextElement>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.color = color;
    t.align = align;
    return t;
}

Button& ImageButton(Scene& scene, SceneObject& parent, std::string name, Rect r, std::string picture, std::string label,
                    float fontSize) {
    auto& o = Element(scene, parent, std::move(name), r);
    o.AddComponent<ImageElement>().picture = {std::move(picture)};
    auto& button = o.AddComponent<Button>();
    if (!label.empty()) {
        // The label's rectangle is in frame coordinates too, though its parent is the button; at
        // 0.92 of the height, a 50-high face centres its text 2 higher.
        auto& t = Text(scene, o, o.name + "Label", {r.x, r.y, r.w, r.h * 0.92f}, std::move(label), fontSize);
        t.outline = 2;
    }
    return button;
}

}  // namespace platform::build
