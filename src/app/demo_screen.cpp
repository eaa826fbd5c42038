// The engine demo: candies circling, a counter button, a blinking text.
#include "app/demo_screen.h"

#include <string>

#include "engine/drawing.h"
#include "engine/scene_builder.h"
#include "engine/services.h"

namespace app {

namespace {

using namespace platform;

/// Turns its object about a point, one step per frame of scaled time.
class Orbit : public Component {
public:
    Vec3 centre;
    float degreesPerSecond = 40;
    // Multiplying by the frame time keeps the speed independent of the frame rate: at 1/60 s a
    // step is about 0.67 degrees, and a full circle takes 9 seconds.
    void Update() override { object().RotateAround(centre, -degreesPerSecond * services().time.deltaTime()); }
};

/// Counts presses of its button and shows the count.
class Counter : public Component {
public:
    // Not owned. It must be set before the first press, as the handler uses it unchecked.
    TextElement* label = nullptr;
    int presses = 0;
    void Start() override {
        // The object must already carry a Button when Start runs. The handler keeps this, so the
        // counter has to live as long as the button can call it.
        object().GetComponent<Button>()->AddPressHandler([this] {
            ++presses;
            label->text = "Pressed " + std::to_string(presses) + (presses == 1 ? " time" : " times");
        });
    }
};

/// Blinks a text once a second with a timed routine.
class Blink : public Component {
public:
    void Start() override { StartRoutine(Run(this)); }

private:
    static Routine Run(Blink* self) {
        // The loop has no exit of its own, and self is used again after each wait.
        for (;;) {
            co_await WaitSeconds(0.5f);
            auto* text = self->object().GetComponent<TextElement>();
            // The 0.5 threshold lies between the two alpha values, so each pass flips to the
            // other: 1 to 0.35, then back to 1.
            text->color.a = text->color.a > 0.5f ? 0.35f : 1.0f;
        }
    }
};

}  // namespace

void BuildDemoScreen(Scene& scene) {
    auto& camera = scene.CreateObject("Main Camera");
    camera.AddComponent<Camera>().background = {0.16f, 0.12f, 0.28f, 1};

    const char* kinds[] = {"Dau", "Dua", "Ot", "Tao", "Hanh", "Ngo"};
    for (int i = 0; i < 6; ++i) {
        auto& candy = scene.CreateObject(std::string("Demo") + kinds[i]);
        auto& drawer = candy.AddComponent<PictureDrawer>();
        drawer.picture = {kinds[i]};
        drawer.size = {0.6f, 0.6f};
        drawer.drawingOrder = i;
        // Six candies 60 degrees apart, from 0 to 300, fill the circle evenly.
        float angle = static_cast<float>(i) * 60.0f;
        // Starts one unit to the right of the centre, which makes the radius 1, before being
        // turned to its place.
        candy.localPosition = {1.0f, 0.2f, 0};
        candy.RotateAround({0, 0.2f, 0}, angle);
        // Clears any turn the placing left on the candy itself, so all six start at the same
        // rotation.
        candy.localRotation = 0;
        candy.AddComponent<Orbit>().centre = {0, 0.2f, 0};
    }

    auto& canvas = build::CanvasRoot(scene, "Canvas", 0);
    auto& title =
        build::Text(scene, canvas, "Title", {0, 40, kReferenceFrame.width, 80}, "Keo Burst", 56, {1, 0.85f, 0.3f, 1});
    title.outline = 4;
    auto& hint = build::Text(scene, canvas, "Hint", {0, 600, kReferenceFrame.width, 40}, "engine demo", 24);
    // Blink looks up the text on its own object, so it must be added to the hint's object.
    hint.object().AddComponent<Blink>();
    auto& button = build::ImageButton(scene, canvas, "DemoButton", {120, 660, 240, 80}, "btn_wide", "Press me");
    // Counter writes the label only on a press, so the starting text is given here in the same
    // wording.
    auto& label = build::Text(scene, canvas, "DemoLabel", {0, 560, kReferenceFrame.width, 40}, "Pressed 0 times", 26);
    auto& counter = button.object().AddComponent<Counter>();
    counter.label = &label;
}

}  // namespace app
