// Screen elements through the engine's pointer input: buttons, scroll views,
// scroll bars, animation players and toasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "doubles/fixed_text_measure.h"
#include "engine/drawing.h"
#include "engine_fixture.h"

namespace platform::test {
namespace {

class UiTest : public EngineTest {
public:
    UiTest() {
        canvas = &scene().CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }

    /// A screen element under `parent`, centred `at` reference pixels from the
    /// parent's centre (y up).
    SceneObject& Element(const char* name, Vec2 at, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject& o = scene().CreateObject(name, parent ? parent : canvas);
        o.localPosition = {at.x, at.y, 0};
        o.rectSize = size;
        return o;
    }
    Button& NewButton(const char* name, Vec2 at, Vec2 size, SceneObject* parent = nullptr) {
        Button& b = Element(name, at, size, parent).AddComponent<Button>();
        // The handler keeps the pointer name itself, not a copy of its text, so the string has to
        // outlive the button, as a literal does. Its entry goes into calls, which Take() hands
        // over and empties.
        b.AddPressHandler([this, name] { calls.push_back(std::string(name) + " pressed"); });
        return b;
    }
    ImageElement& Cover(const char* name, bool blocks, SceneObject* parent = nullptr) {
        ImageElement& img =
            Element(name, {0, 0}, {kReferenceFrame.width, kReferenceFrame.height}, parent).AddComponent<ImageElement>();
        img.blocksPointer = blocks;
        return img;
    }

    // Pointer frames, in reference pixels (origin top left).
    void Tap(Vec2 px) {
        // Press and release fall into the same frame, so one Step() has to handle both the start
        // and the end of the touch.
        services.input.pointerPosition = px;
        services.input.pointerDown = services.input.pointerUp = true;
        services.input.pointerHeld = false;
        Step();
    }
    void Down(Vec2 px) {
        services.input.pointerPosition = px;
        services.input.pointerDown = services.input.pointerHeld = true;
        Step();
    }
    void Move(Vec2 px) {
        services.input.pointerPosition = px;
        services.input.pointerHeld = true;
        Step();
    }
    void Up(Vec2 px) {
        services.input.pointerPosition = px;
        services.input.pointerUp = true;
        services.input.pointerHeld = false;
        Step();
    }

    SceneObject* canvas;
};

// --- buttons -------------------------------------------------------------------------

struct ButtonCase {
    const char* name;
    std::function<void(UiTest&, Button&)> arrange;
    Vec2 tapAt;
    bool pressed;
    // GoogleTest finds this through argument lookup and prints a failing case by its name instead
    // of its raw bytes.
    friend void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }
};

class ButtonPressTest : public UiTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonPressTest, TapRunsTheHandlersOnlyWhenTheButtonIsReachable) {
    const ButtonCase& c = GetParam();
    Button& play = NewButton("play", {0, -100}, {200, 80});  // pixels 140..340 x 460..540
    c.arrange(*this, play);
    Step();
    Tap(c.tapAt);
    EXPECT_EQ(Take(), c.pressed ? Calls{"play pressed"} : Calls{});
}

// Press() itself refuses what a tap could not reach, for callers other than
// the pointer (scripts, the back key's shortcuts).
TEST_F(UiTest, PressRunsTheHandlersOnlyOfAnEnabledShownButton) {
    struct Case {
        const char* name;
        std::function<void(Button&)> arrange;
        bool pressed;
    };
    const Case cases[] = {
        {"enabled and shown", [](Button&) {}, true},
        {"not interactable", [](Button& b) { b.interactable = false; }, false},
        {"component disabled", [](Button& b) { b.enabled = false; }, false},
        {"hidden", [](Button& b) { b.object().SetActive(false); }, false},
        {"parent hidden", [](Button& b) { b.object().parent()->SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own holder because one row hides the button's parent. With the shared
        // canvas as parent, that would hide every button tested after it.
        SceneObject& holder = Element("holder", {0, 0}, {480, 800});
        Button& button = NewButton(c.name, {0, -100}, {200, 80}, &holder);
        c.arrange(button);
        // Called without a Step(), so Press() has to read the enabled, interactable and active
        // states at the moment of the call.
        button.Press();
        EXPECT_EQ(Take(), c.pressed ? Calls{std::string(c.name) + " pressed"} : Calls{});
    }
}

// The rect is half open: with pixels 140..340 x 460..540, a tap at 140, 460 is inside and one at x
// 340 is already outside. A case's name becomes part of the test's name, where GoogleTest takes no
// spaces, hence the joined words.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonPressTest,
    ::testing::Values(
        ButtonCase{"centre", [](UiTest&, Button&) {}, {240, 500}, true},
        ButtonCase{"corner", [](UiTest&, Button&) {}, {140, 460}, true},
        ButtonCase{"justOutside", [](UiTest&, Button&) {}, {340, 500}, false},
        ButtonCase{"notInteractable", [](UiTest&, Button& b) { b.interactable = false; }, {240, 500}, false},
        ButtonCase{"componentDisabled", [](UiTest&, Button& b) { b.enabled = false; }, {240, 500}, false},
        ButtonCase{"hidden", [](UiTest&, Button& b) { b.object().SetActive(false); }, {240, 500}, false},
        ButtonCase{"blockingImageAbove", [](UiTest& ui, Button&) { ui.Cover("popup", true); }, {240, 500}, false},
        ButtonCase{"plainImageAbove", [](UiTest& ui, Button&) { ui.Cover("glow", false); }, {240, 500}, true},
        ButtonCase{"disabledBlockerAbove",
                   [](UiTest& ui, Button&) { ui.Cover("popup", true).enabled = false; },
                   {240, 500},
                   true},
        ButtonCase{"blockerHiddenAbove",
                   [](UiTest& ui, Button&) { ui.Cover("popup", true).object().SetActive(false); },
                   {240, 500},
                   true},
        ButtonCase{"blockerOnALaterCanvas",
                   [](UiTest& ui, Button&) {
                       SceneObject& top = ui.scene().CreateObject("Popup Canvas");
                       top.AddComponent<Canvas>().order = 1;
                       ui.Cover("popup", true, &top);
                   },
                   {240, 500},
                   false},
        ButtonCase{"blockerOnAnEarlierCanvasCreatedLater",
                   [](UiTest& ui, Button&) {
                       SceneObject& back = ui.scene().CreateObject("Back Canvas");
                       // Created after the button's canvas but ordered below it. This row tells
                       // the two rules apart: if creation time decided, the backdrop would swallow
                       // the tap.
                       back.AddComponent<Canvas>().order = -1;
                       ui.Cover("backdrop", true, &back);
                   },
                   {240, 500},
                   true},
        ButtonCase{"scaledUp",
                   [](UiTest&, Button& b) {
                       // Scaling works about the centre at 240, 500, so the half size grows from
                       // 100 x 40 to 200 x 80. The tap at 60, 570 lies outside the unscaled rect
                       // and hits only if the scale is counted.
                       b.object().localScale = {2, 2, 1};  // pixels 40..440 x 420..580
                   },
                   {60, 570},
                   true}),
    [](const auto& test) { return std::string(test.param.name); });

// A press belongs to the button it started on. The button ok covers pixels 190..290 x 350..450 and
// other covers 190..290 x 150..250, so the first release stays on ok and the second lands on
// other.
TEST_F(UiTest, PressRunsWhenReleasedOverTheSameButton) {
    Button& ok = NewButton("ok", {0, 0}, {100, 100});
    NewButton("other", {0, 200}, {100, 100});
    Step();
    Down({240, 400});
    EXPECT_TRUE(ok.held());
    Move({250, 410});
    EXPECT_EQ(Take(), Calls{});
    Up({250, 410});
    EXPECT_FALSE(ok.held());
    EXPECT_EQ(Take(), (Calls{"ok pressed"}));
    Down({240, 400});
    Up({240, 200});  // released over another button
    EXPECT_EQ(Take(), Calls{});
    EXPECT_FALSE(ok.held());
}

// Three handlers run in the order they were added: the one from NewButton(), the one that destroys
// the button, and one more. The last must still run, so the handler list has to stay usable until
// the tap is fully handled, even though its owner was destroyed half way.
TEST_F(UiTest, HandlersRunInOrderAndMayDestroyTheirButton) {
    Button& b = NewButton("quit", {0, 0}, {100, 100});
    b.AddPressHandler([this, &b] { scene().Destroy(&b.object()); });
    b.AddPressHandler([this] { calls.push_back("second"); });
    Step();
    Tap({240, 400});
    EXPECT_EQ(Take(), (Calls{"quit pressed", "second"}));
    Tap({240, 400});
    EXPECT_EQ(Take(), Calls{});
}

TEST_F(UiTest, ButtonRectIsInReferencePixelsFromTheTopLeft) {
    Button& b = NewButton("b", {-140, 300}, {100, 60});
    // No Step() is needed first. With a frame of 480 x 800, x is 240 - 140 - 50 = 50 and y is 400
    // - 300 - 30 = 70; the 300 is subtracted because element positions count upwards and pixels
    // downwards.
    Rect r = b.ScreenRect();
    EXPECT_FLOAT_EQ(r.x, 50);
    EXPECT_FLOAT_EQ(r.y, 70);
    EXPECT_FLOAT_EQ(r.w, 100);
    EXPECT_FLOAT_EQ(r.h, 60);
    EXPECT_EQ(ButtonAt(scene(), {51, 71}), &b);
    EXPECT_EQ(ButtonAt(scene(), {49, 71}), nullptr);
}

// --- scroll views --------------------------------------------------------------------------

class ScrollTest : public UiTest {
protected:
    // Builds a view 400 pixels high onto content of 800, so 400 pixels of travel map to the values
    // 0 to 1. The content's y is (0.5 - value) * 400: 200 at value 0, 0 at 0.5 and -200 at 1. The
    // content is linked before SetValue(), which has to move it.
    ScrollTest() {
        Cover("background", true);                                      // drawn first: must not stop the drag
        SceneObject& viewObject = Element("view", {0, 0}, {300, 400});  // pixels 90..390 x 200..600
        view = &viewObject.AddComponent<ScrollView>();
        SceneObject& content = Element("content", {0, 0}, {300, 800}, &viewObject);
        view->content = &content;
        level = &NewButton("level", {0, 0}, {100, 50}, &content);
        view->SetValue(0.5f);  // content centred: the button sits at the screen centre
        Step();
    }
    ScrollView* view;
    Button* level;
};

TEST_F(ScrollTest, SetValueClampsAndPlacesTheContent) {
    EXPECT_FLOAT_EQ(view->ScrollRange(), 400);
    EXPECT_FLOAT_EQ(view->content->localPosition.y, 0);
    view->SetValue(1);
    EXPECT_FLOAT_EQ(view->content->localPosition.y, -200);  // content top at the view top
    view->SetValue(-3);
    EXPECT_FLOAT_EQ(view->value(), 0);
    EXPECT_FLOAT_EQ(view->content->localPosition.y, 200);
}

TEST_F(ScrollTest, DragMovesTheValueCancelsThePressAndCoasts) {
    Down({240, 400});
    EXPECT_TRUE(level->held());
    for (float y : {425.f, 450.f, 475.f, 500.f}) Move({240, y});
    // The button scrolls along with the pointer: after 100 pixels it is centred on pixel 500,
    // right under the release point. It would fire there if the drag had not taken the press away.
    EXPECT_FALSE(level->held());
    EXPECT_NEAR(view->value(), 0.75f, 1e-5);  // 100 px of 400 px travel
    EXPECT_NEAR(view->content->localPosition.y, -100, 1e-3);
    Up({240, 500});
    EXPECT_EQ(Take(), Calls{});
    float released = view->value();
    EXPECT_GT(released, 0.75f);  // inertia
    // 600 frames are ten seconds, ample for the coasting to die out; the ten frames further down
    // then tell a view at rest from one still creeping.
    Step(600);
    float settled = view->value();
    EXPECT_GT(settled, released);
    EXPECT_LE(settled, 1.0f);
    Step(10);
    EXPECT_FLOAT_EQ(view->value(), settled);
}

// A wheel notch moves the content under the pointer by a fixed step, within
// the ends; over a popup, or off the view, the wheel moves nothing.
TEST_F(ScrollTest, WheelOverTheViewScrollsByASteadyStep) {
    auto wheel = [&](Vec2 at, float notches) {
        services.input.pointerPosition = at;
        services.input.wheel = notches;
        Step();
    };
    wheel({240, 400}, -1);  // towards the player: further down the content
    // The step is in pixels and the travel is 400 pixels, so the division gives the change in
    // value. The next call goes two notches back from there and ends one step above 0.5.
    EXPECT_NEAR(view->value(), 0.5f - ScrollView::kWheelStep / 400, 1e-5);
    wheel({240, 400}, 2);
    EXPECT_NEAR(view->value(), 0.5f + ScrollView::kWheelStep / 400, 1e-5);
    wheel({240, 400}, 100);
    EXPECT_FLOAT_EQ(view->value(), 1);
    EXPECT_FLOAT_EQ(view->content->localPosition.y, -200);
    // Down from value 1 is the telling direction: a view that answered would drop below 1, while a
    // positive notch would be hidden by the clamp.
    wheel({240, 100}, -3);  // above the view
    EXPECT_FLOAT_EQ(view->value(), 1);
    Cover("popup", true);
    wheel({240, 400}, -3);
    EXPECT_FLOAT_EQ(view->value(), 1) << "the wheel scrolled a view under a popup";
}

// A movement of 3 pixels across and 8 down, about 8.5 in all, is too short to start a drag, so the
// press survives and the value does not change at all.
TEST_F(ScrollTest, SmallMovementStillPressesTheButton) {
    Down({240, 400});
    Move({243, 408});
    Up({243, 408});
    EXPECT_EQ(Take(), (Calls{"level pressed"}));
    EXPECT_FLOAT_EQ(view->value(), 0.5f);
}

// The touch starts at y 100, above the view's top edge at 200, and only then enters it. Where it
// starts decides whether the view is dragged.
TEST_F(ScrollTest, DragStartingOutsideTheViewDoesNotScroll) {
    Down({240, 100});
    Move({240, 300});
    Up({240, 300});
    EXPECT_FLOAT_EQ(view->value(), 0.5f);
}

TEST_F(ScrollTest, BlockingPopupAboveTheViewStopsTheDrag) {
    Cover("popup", true);
    Down({240, 400});
    for (float y : {450.f, 500.f}) Move({240, y});
    Up({240, 500});
    EXPECT_FLOAT_EQ(view->value(), 0.5f);
    EXPECT_EQ(Take(), Calls{});
}

TEST_F(ScrollTest, ButtonClippedByTheViewIsNotPressed) {
    view->SetValue(1);  // the button moves 200 px down, below the view's bottom edge
    // The button's own rect now covers y 575..625 and the view ends at 600. A tap at 610 is inside
    // the first and outside the second, so the clip has to refuse it.
    Tap({240, 610});
    EXPECT_EQ(Take(), Calls{});
    view->SetValue(0.5f);
    Tap({240, 400});
    EXPECT_EQ(Take(), (Calls{"level pressed"}));
}

struct BarCase {
    float set;
    float expected;
    friend void PrintTo(const BarCase& c, std::ostream* os) { *os << c.set << " -> " << c.expected; }
};

class ScrollBarTest : public ScrollTest, public ::testing::WithParamInterface<BarCase> {};

// The fixture leaves the view at 0.5 and no row expects 0.5, so a bar that fails to pass its value
// on is noticed. The loose bar has no view and must keep and clamp its value alone.
TEST_P(ScrollBarTest, SetValueClampsAndMovesTheView) {
    ScrollBar& bar = Element("bar", {200, 0}, {20, 400}).AddComponent<ScrollBar>();
    ScrollBar& loose = Element("loose bar", {220, 0}, {20, 400}).AddComponent<ScrollBar>();
    bar.view = view;
    bar.SetValue(GetParam().set);
    loose.SetValue(GetParam().set);
    EXPECT_FLOAT_EQ(bar.value(), GetParam().expected);
    EXPECT_FLOAT_EQ(view->value(), GetParam().expected);
    EXPECT_FLOAT_EQ(loose.value(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ScrollBarTest,
                         ::testing::Values(BarCase{-0.2f, 0}, BarCase{0, 0}, BarCase{0.3f, 0.3f}, BarCase{1, 1},
                                           BarCase{1.7f, 1}));

TEST_F(ScrollTest, RefreshLayoutPlacesContentAfterItGrows) {
    view->content->rectSize.y = 1200;
    RefreshLayout(scene());
    EXPECT_FLOAT_EQ(view->ScrollRange(), 800);
    EXPECT_FLOAT_EQ(view->content->localPosition.y, 0);  // value 0.5 stays centred
    view->SetValue(0);
    // At value 0.5 the content's y is 0 whatever its height, so only an end shows that the new
    // travel is used: (0.5 - 0) * 800 = 400.
    EXPECT_FLOAT_EQ(view->content->localPosition.y, 400);
}

// --- animation players ---------------------------------------------------------------------

class AnimatorTest : public EngineTest {
protected:
    // Animator and drawer sit on one object: the clip's colour keys show up in the drawer and its
    // scale keys in the object's own scale. At 60 frames a second the clip of 0.2 s lasts 12
    // frames.
    AnimatorTest() {
        SceneObject& o = scene().CreateObject("candy");
        drawer = &o.AddComponent<PictureDrawer>();
        animator = &o.AddComponent<Animator>();
        AnimationClip scale;
        scale.duration = 0.2f;
        scale.scale = {{0, {1, 1, 1}}, {0.1f, {1.3f, 1.3f, 1}}, {0.2f, {1, 1, 1}}};
        scale.color = {{0, Color::White()}, {0.2f, {1, 0, 0, 0.5f}}};
        animator->states["Scale"] = scale;
        Step();
    }
    Vec3 Scale() const { return animator->object().localScale; }
    PictureDrawer* drawer;
    Animator* animator;
};

TEST_F(AnimatorTest, PlayAppliesTheKeysOverScaledTimeAndEnds) {
    // A scale that no key holds. Play() has to write the key at time 0 at once, without waiting
    // for a frame, or the 5 would still be there.
    animator->object().localScale = {5, 5, 5};
    animator->Play("Scale");
    EXPECT_EQ(Scale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(animator->current(), "Scale");
    Step(3);  // 0.05 s
    // 0.05 s is half way to the key at 0.1 s, so the scale is 1 + 0.5 * 0.3 = 1.15. It is a
    // quarter of the way between the colour keys: green 1 - 0.25 = 0.75, alpha 1 - 0.125 = 0.875.
    EXPECT_NEAR(Scale().x, 1.15f, 1e-4);
    EXPECT_NEAR(drawer->color.g, 0.75f, 1e-4);
    EXPECT_NEAR(drawer->color.a, 0.875f, 1e-4);
    services.time.SetTimeScale(0.5f);
    Step(6);  // another 0.05 s
    EXPECT_NEAR(Scale().x, 1.3f, 1e-4);
    services.time.SetTimeScale(1);
    // Four frames bring the clip to about 0.167 s, still inside it; two more reach the end at 0.2
    // s, where the last keys stay applied.
    Step(4);
    EXPECT_EQ(animator->current(), "Scale");
    Step(2);
    EXPECT_EQ(animator->current(), "");
    EXPECT_EQ(Scale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(drawer->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(animator->playCount(), 1u);
}

TEST_F(AnimatorTest, PlayRestartsAndLoopingStateKeepsPlaying) {
    animator->states["Scale"].loop = true;
    animator->Play("Scale");
    Step(18);  // 0.3 s: half way through the second round
    EXPECT_EQ(animator->current(), "Scale");
    EXPECT_NEAR(Scale().x, 1.3f, 1e-3);
    animator->Play("Scale");
    EXPECT_EQ(Scale(), (Vec3{1, 1, 1}));
    // Play() on the state already running starts it over and is counted; the loop coming round by
    // itself is not.
    EXPECT_EQ(animator->playCount(), 2u);
}

TEST_F(AnimatorTest, StateRemovedWhilePlayingStops) {
    animator->Play("Scale");
    animator->states.clear();
    Step();
    EXPECT_EQ(animator->current(), "");
}

TEST_F(AnimatorTest, UnknownStateIsLoggedAndChangesNothing) {
    animator->Play("Scale");
    Step();
    animator->Play("Spin");
    EXPECT_TRUE(Logged("\"Spin\""));
    EXPECT_EQ(animator->current(), "Scale");
    EXPECT_EQ(animator->playCount(), 1u);
}

// --- toasts ------------------------------------------------------------------------------------

TEST_F(UiTest, ToastShowsForItsTimeInRealTimeAndFades) {
    services.time.SetTimeScale(0);  // a paused game still ages its toasts
    services.toasts.Show("Ad not loaded,Try Again!", 1.0f);
    // After half of its second the toast is still fully opaque, and after 45 frames, 0.75 s, it is
    // half gone, which fits a fade over the last half second. The final 16 frames go one past the
    // full 60, so rounding in the summed times cannot keep it alive.
    Step(30);
    EXPECT_EQ(services.toasts.current(), "Ad not loaded,Try Again!");
    EXPECT_FLOAT_EQ(services.toasts.opacity(), 1);
    Step(15);
    EXPECT_NEAR(services.toasts.opacity(), 0.5f, 1e-3);
    Step(16);
    EXPECT_EQ(services.toasts.current(), "");
}

TEST(WrapText, BreaksByMeasuredWidthAndWholeCharacters) {
    // At 10 pixels a Latin character measures 5, a wide one 10, a mark 0.
    const FixedTextMeasure measure;
    struct Case {
        const char* what;
        std::string text;
        float width;
        std::size_t maxLines;
        std::string want;
    };
    // In the first Japanese row a fourth character would fit into 40 pixels, but the long vowel
    // mark after it must not start a line, so both move down; the last full stop pulls its
    // neighbour along likewise. The three dots count towards the width: "two..." is 6 * 5 = 30 and
    // fills its line. The literal with the broken bytes is split because c and d would otherwise
    // be read as more hex digits.
    const Case cases[] = {
        {"at spaces", "the quick brown fox", 50, 3, "the quick\nbrown fox"},
        {"Japanese: around every character, never before the closing mark", "新しいゲームが出ました。", 40, 4,
         "新しい\nゲームが\n出まし\nた。"},
        {"a word wider than the box is cut between characters, marks kept with theirs", "Vie\u0323\u0302tnam", 15, 3,
         "Vie\u0323\u0302\ntna\nm"},
        {"Vietnamese at spaces", "Tr\u00f2 ch\u01a1i m\u1edbi \u0111\u00e3 c\u00f3", 45, 2,
         "Tr\u00f2 ch\u01a1i\nm\u1edbi \u0111\u00e3 c\u00f3"},
        {"Latin and Japanese together", "Play \u30b2\u30fc\u30e0 now", 100, 1, "Play \u30b2\u30fc\u30e0 now"},
        {"text left out ends in an ellipsis", "one two three four five", 30, 2, "one\ntwo..."},
        {"the ellipsis takes its room from the last line", "abcdef ghijkl mnop", 30, 1, "abc..."},
        {"bytes that are not UTF-8",
         "ab\xff\xe3\x81"
         "cd",
         100, 1, "ab\uFFFD\uFFFD\uFFFDcd"},
        {"line breaks kept", "a\nb\n\nc", 100, 5, "a\nb\n\nc"},
        {"a character wider than the box has a line of its own", "新し", 8, 2, "新\nし"},
        {"nothing fits no line", "abc", 0, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got = WrapText(c.text, measure, 10, true, c.width, c.maxLines);
        EXPECT_EQ(got, c.want);
        // Checks the limits by rule, whatever the row wants. An empty result counts as no lines;
        // otherwise the last line ends at size() and start then moves past it, which ends the
        // loop. For two lines of one letter start runs 0, 2, 4.
        std::size_t lines = 0;
        for (std::size_t start = 0; start <= got.size() && !got.empty(); ++lines) {
            const std::size_t end = std::min(got.find('\n', start), got.size());
            const std::string line = got.substr(start, end - start);
            // size() counts bytes, and one Japanese character takes three of them, so a longer
            // line holds more than one such character.
            if (line.size() > 3) {  // one character alone may be wider than the box
                EXPECT_LE(measure.Width(line, 10, true), c.width) << line;
            }
            start = end + 1;
        }
        EXPECT_LE(lines, c.maxLines);
    }
}

TEST(WrapText, AWholeRecordOfOneWordGivesItsLinesOnly) {
    // A 256 kB description without a space: four lines and an ellipsis.
    const FixedTextMeasure measure;
    for (const char* character : {"\u3042", "a"}) {
        std::string huge;
        while (huge.size() < 256 * 1024) huge += character;
        const std::string got = WrapText(huge, measure, 10, true, 100, 4);
        EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 3) << character;
        EXPECT_TRUE(got.ends_with("...")) << character;
        // The size of the result must not follow the size of the input. The wide text gives three
        // lines of ten characters and a last one of eight with the dots, 120 bytes with the
        // breaks.
        EXPECT_LT(got.size(), 200u) << character;
    }
}

}  // namespace
}  // namespace platform::test
