// Frames on demand: the engine draws a frame only when what it shows changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/drawing.h"
#include "engine/frame_digest.h"
#include "engine/ui.h"
#include "engine_fixture.h"

namespace platform::test {
namespace {

/// A renderer that counts its frames and can ask for one more.
class CountingRenderer final : public Renderer {
public:
    void Draw(Scene&, Services&) override {
        ++frames;
        // Clearing the request here makes it worth a single frame; left set, it would ask for
        // another frame after every draw.
        redraw = false;
    }
    // False unless a test asks, so that the frames counted come from changes in the scene and not
    // from the renderer.
    bool NeedsRedraw() const override { return redraw; }
    int frames = 0;
    bool redraw = false;
};

/// Shows the seconds elapsed, changing once a second like the match clock.
class SecondsClock : public Component {
public:
    // Not owned, and to be set before the first frame step, because the routine begun in Start
    // writes through it.
    TextElement* text = nullptr;
    void Start() override { StartRoutine(Tick(this)); }

private:
    // Static with an explicit `self`, so the coroutine's frame holds a plain pointer to the
    // component, which must stay alive while the routine runs.
    static Routine Tick(SecondsClock* self) {
        for (int s = 0;; ++s) {
            // Written before the wait, so "0" shows at once and each later number follows a full
            // second.
            self->text->text = std::to_string(s);
            co_await WaitSeconds(1.0f);
        }
    }
};

// One object of each drawn sort, with pointers kept so that a test can change a single value and
// count the frames that follow. The counter sees each draw the engine makes, which turns "was this
// change noticed" into a number.
class FrameTest : public EngineTest {
protected:
    FrameTest() {
        // The base class has already built an engine without a renderer. It goes first, so that
        // two engines never share the same services.
        engine.reset();
        engine = std::make_unique<Engine>(services, &counting);
        auto& cam = scene().CreateObject("Camera");
        camera = &cam.AddComponent<Camera>();
        auto& candy = scene().CreateObject("Candy");
        drawer = &candy.AddComponent<PictureDrawer>();
        drawer->picture = {"Dau"};
        canvas = &scene().CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        auto& label = scene().CreateObject("Label", canvas);
        label.rectSize = {200, 40};
        text = &label.AddComponent<TextElement>();
        text->text = "Score";
        auto& bar = scene().CreateObject("Bar", canvas);
        bar.rectSize = {200, 20};
        image = &bar.AddComponent<ImageElement>();
        image->fillMethod = FillMethod::Horizontal;
        auto& play = scene().CreateObject("Play", canvas);
        play.rectSize = {100, 100};
        button = &play.AddComponent<Button>();
        play.AddComponent<ImageElement>().picture = {"Play"};
    }

    /// Frames drawn over `steps` frame steps.
    int DrawnOver(int steps) {
        // Taken as a difference, so the counter is never reset and a test can call this again and
        // again.
        const int before = counting.frames;
        Step(steps);
        return counting.frames - before;
    }

    CountingRenderer counting;
    SceneObject* canvas = nullptr;
    Camera* camera = nullptr;
    PictureDrawer* drawer = nullptr;
    TextElement* text = nullptr;
    ImageElement* image = nullptr;
    Button* button = nullptr;
};

// The first step draws because nothing has been shown yet; the next 120, two seconds, must add
// nothing. frameDrawn() speaks of the latest step, framesDrawn() of the whole run.
TEST_F(FrameTest, StillSceneDrawsOnceThenNoMore) {
    EXPECT_EQ(DrawnOver(1), 1);
    EXPECT_TRUE(engine->frameDrawn());
    EXPECT_EQ(DrawnOver(120), 0);
    EXPECT_FALSE(engine->frameDrawn());
    EXPECT_EQ(engine->framesDrawn(), 1u);
}

// The order of the entries matters. "show" needs "hide" before it, and the text is destroyed last
// because earlier entries still use it. The toast stays up to the end: about 29 steps follow it,
// half a second of its 10, so its fade never adds frames to a later case.
TEST_F(FrameTest, EachVisibleChangeDrawsExactlyOneFrame) {
    // Applied one after another to the same scene, each on a settled frame.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"move", [&] { drawer->object().localPosition.x += 0.01f; }},
        {"scale",
         [&] {
             drawer->object().localScale = {1.1f, 1.1f, 1};
         }},
        {"turn", [&] { drawer->object().Rotate(5); }},
        {"picture", [&] { drawer->picture = {"Dua"}; }},
        {"colour", [&] { drawer->color.a = 0.5f; }},
        {"drawing order", [&] { drawer->drawingOrder = 3; }},
        {"text", [&] { text->text = "Score 10"; }},
        {"text colour",
         [&] {
             text->color = {1, 0, 0, 1};
         }},
        {"fill", [&] { image->fillAmount = 0.5f; }},
        {"rectangle", [&] { text->object().rectSize.x = 150; }},
        {"hide", [&] { text->object().SetActive(false); }},
        {"show", [&] { text->object().SetActive(true); }},
        {"button greyed", [&] { button->interactable = false; }},
        {"camera moves", [&] { camera->object().localPosition.y = 1; }},
        {"camera zooms", [&] { camera->orthographicSize = 3; }},
        {"background",
         [&] {
             camera->background = {0, 0, 0, 1};
         }},
        {"new object", [&] { scene().CreateObject("Extra"); }},
        {"parent changes", [&] { text->object().SetParent(&button->object()); }},
        {"back under the canvas, last", [&] { text->object().SetParent(canvas); }},
        {"reordered among siblings",
         [&] {
             // Both calls fall between two steps, so only the result counts: the children go from
             // Bar, Play, Label to Play, Label, Bar. A step in between would draw twice.
             image->object().SetParent(nullptr);
             image->object().SetParent(canvas);
         }},
        {"to the top level", [&] { image->object().SetParent(nullptr); }},
        {"top-level object refilled", [&] { image->fillAmount = 0.25f; }},
        {"toast", [&] { services.toasts.Show("Saved", 10); }},
        {"renderer asks", [&] { counting.redraw = true; }},
        {"drawer disabled", [&] { drawer->enabled = false; }},
        {"destroyed object", [&] { scene().Destroy(&text->object()); }},
    };
    // Uses up the scene's first frame, which would otherwise be counted against the first change.
    Step(3);
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // An assertion that ends the test, since a scene still drawing by itself would make the
        // later counts meaningless.
        ASSERT_EQ(DrawnOver(3), 0) << "settled before the change";
        change();
        // Five steps catch both errors: 0 means the change went unnoticed, more than 1 that the
        // scene did not settle after it.
        EXPECT_EQ(DrawnOver(5), 1);
    }
}

// What is hidden is not in the frame: changing it draws nothing, and showing
// it draws it as it now is.
TEST_F(FrameTest, ChangesUnderAHiddenParentDrawOnlyOnceShown) {
    Step(3);
    canvas->SetActive(false);
    // Hiding is itself a visible change, hence one frame here before the silent ones.
    EXPECT_EQ(DrawnOver(3), 1);
    text->text = "Score 20";
    image->fillAmount = 0.75f;
    button->object().localPosition.x = 30;
    EXPECT_EQ(DrawnOver(3), 0);
    canvas->SetActive(true);
    // One frame covers the showing and all three changes made while hidden.
    EXPECT_EQ(DrawnOver(3), 1);
}

TEST_F(FrameTest, ClockThatChangesOnceASecondDrawsOnceASecond) {
    // The text is assigned before any step, so it is in place when Start runs.
    text->object().AddComponent<SecondsClock>().text = text;
    EXPECT_EQ(DrawnOver(1), 1);  // the first frame, "0"
    // 180 steps are three seconds, one frame each for "1", "2" and "3".
    EXPECT_EQ(DrawnOver(3 * 60), 3);
    EXPECT_EQ(text->text, "3");
}

TEST_F(FrameTest, ToastDrawsWhileItFadesAndOnceWhenItGoes) {
    Step(3);
    services.toasts.Show("Ad not loaded", 1.0f);
    EXPECT_EQ(DrawnOver(30), 1) << "shown, standing still";
    // The last half second fades it a little every frame, then it is gone.
    const int fading = DrawnOver(60);
    // Half a second is 30 steps; one frame of slack either way allows for rounding in the summed
    // frame times.
    EXPECT_GE(fading, 29);
    EXPECT_LE(fading, 31);
    EXPECT_TRUE(services.toasts.current().empty());
    EXPECT_EQ(DrawnOver(30), 0);
}

TEST_F(FrameTest, HeldButtonDrawsOnPressAndOnRelease) {
    Step(3);
    // The pointer goes to the middle of the button's screen rectangle, so the press lands on it
    // wherever the canvas layout puts it.
    const Rect r = button->ScreenRect();
    services.input.pointerPosition = {r.x + r.w / 2, r.y + r.h / 2};
    services.input.pointerDown = services.input.pointerHeld = true;
    EXPECT_EQ(DrawnOver(1), 1) << "pushed in";
    services.input.pointerHeld = true;
    EXPECT_EQ(DrawnOver(10), 0);
    // Held goes false and up goes true before the same step, so the release reaches the button as
    // one event.
    services.input.pointerHeld = false;
    services.input.pointerUp = true;
    EXPECT_EQ(DrawnOver(1), 1) << "let go";
}

TEST(FrameDigestTest, SameValuesSameDigestAnyChangeAnother) {
    FrameHash a, b, c;
    for (FrameHash* h : {&a, &b}) {
        h->Add(std::string_view("Keo"));
        h->Add(1.5f);
        h->Add(Vec3{1, 2, 3});
    }
    c.Add(std::string_view("Keo"));
    c.Add(1.5f);
    // Only the last component differs, 4 against 3, so the digest must take in the whole vector.
    c.Add(Vec3{1, 2, 4});
    EXPECT_EQ(a.value(), b.value());
    EXPECT_NE(a.value(), c.value());
    // Strings of different lengths that pad alike still differ.
    FrameHash s1, s2;
    s1.Add(std::string_view("ab"));
    // The length is given because a string_view made from the literal alone would stop at the zero
    // byte and equal "ab".
    s2.Add(std::string_view("ab\0", 3));
    EXPECT_NE(s1.value(), s2.value());
}

}  // namespace
}  // namespace platform::test
