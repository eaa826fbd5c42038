// Pointer and keys: SDL events through the letterbox into reference pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include "backends/sdl/letterbox.h"
#include "backends/sdl/sdl_input.h"
#include "render_fixture.h"

namespace render_test {
namespace {

// Makes SDL events by hand, passes them to SdlInput::Handle with a window geometry, and checks
// what they leave in Input. The mapper remembers things between events, such as the finger it
// follows and when the window got focus, so events that belong together go through one mapper.
// Input gathers the events of a frame until EndFrame clears presses, releases, wheel and the
// hidden flag, while the pointer position stays. Handle's result tells whether the run goes on.
// The last test takes the whole path instead, from SDL's queue through PollEvents and an engine
// step to a button.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    // The motion and button members share storage in the SDL_Event union, so only the one that
    // matches the type may be filled in.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}

// Touch positions are fractions of the window from 0 to 1, unlike the window coordinates that
// Mouse takes.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

/// A key press at `ms` on SDL's clock (long after the input began).
SDL_Event Key(SDL_Keycode key, bool repeat = false, Uint32 ms = 60'000) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // The mapper compares this time with that of the last focus event, so a test can place a press
    // before or after the settling time without waiting.
    e.key.timestamp = ms;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

// One press and where it should land. Window coordinates are multiplied by pointScale, the bar is
// taken off, and the rest is divided by the frame's scale. For 1080 x 1920 the scale is 1080 / 480
// = 2.25, the frame is 1800 high and each bar 60, so (540, 960) becomes (540 / 2.25, 900 / 2.25) =
// (240, 400).
struct MapCase {
    int outW, outH;    // output pixels
    float pointScale;  // output pixels per window coordinate
    int x, y;          // window coordinates of the press
    // May be negative or beyond the frame, since a press in a bar is not clamped.
    float refX, refY;  // expected reference pixel
    friend void PrintTo(const MapCase& c, std::ostream* os) {
        *os << c.outW << "x" << c.outH << " at (" << c.x << ", " << c.y << ")";
    }
};

class PointerMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(PointerMapTest, MousePressLandsOnTheReferencePixel) {
    const MapCase c = GetParam();
    SdlInput mapper;
    SdlInput::Geometry g;
    g.box = Letterbox::Fit(c.outW, c.outH);
    g.pixelsPerPointX = g.pixelsPerPointY = c.pointScale;
    g.outputW = c.outW;
    g.outputH = c.outH;
    Input in;
    ASSERT_TRUE(mapper.Handle(Mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y), in, g));
    EXPECT_TRUE(in.pointerDown);
    EXPECT_TRUE(in.pointerHeld);
    EXPECT_NEAR(in.pointerPosition.x, c.refX, 0.01f);
    EXPECT_NEAR(in.pointerPosition.y, c.refY, 0.01f);
}

// With 960 x 800 the scale stays 1 and each side bar is (960 - 480) / 2 = 240 wide, so x = 100
// maps to -140. With 480 x 1000 the upper bar is 100 high, so y = 100 maps to 0.
INSTANTIATE_TEST_SUITE_P(Outputs, PointerMapTest,
                         ::testing::Values(MapCase{480, 800, 1, 0, 0, 0, 0},  // reference size
                                           MapCase{480, 800, 1, 240, 400, 240, 400},
                                           MapCase{960, 800, 1, 480, 400, 240, 400},   // bars at the sides
                                           MapCase{960, 800, 1, 240, 0, 0, 0},         // the frame's left edge
                                           MapCase{960, 800, 1, 100, 400, -140, 400},  // in a bar: outside the frame
                                           MapCase{480, 1000, 1, 240, 100, 240, 0},    // bars above and below
                                           MapCase{960, 1600, 2, 240, 400, 240, 400},  // high DPI: 2 pixels a point
                                           MapCase{1080, 1920, 1, 540, 960, 240, 400}));

TEST(SdlInputTest, PressAndReleaseInOneFrameMakeATap) {
    SdlInput mapper;
    // A geometry left at its defaults maps window coordinates to the same reference pixels, so the
    // expected positions below equal the event positions.
    SdlInput::Geometry g;
    Input in;
    mapper.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), in, g);
    mapper.Handle(Mouse(SDL_MOUSEBUTTONUP, 102, 201), in, g);
    // Both edges must survive in one frame; if the release erased the press, a quick tap would be
    // lost.
    EXPECT_TRUE(in.pointerDown);
    EXPECT_TRUE(in.pointerUp);
    EXPECT_FALSE(in.pointerHeld);
    EXPECT_EQ(in.pointerPosition, (Vec2{102, 201}));
    in.EndFrame();
    mapper.Handle(Mouse(SDL_MOUSEMOTION, 50, 60), in, g);
    EXPECT_FALSE(in.pointerDown || in.pointerUp);
    EXPECT_EQ(in.pointerPosition, (Vec2{50, 60}));
}

TEST(SdlInputTest, TouchUsesItsFirstFingerAndIgnoresMouseEventsMadeFromTouches) {
    SdlInput mapper;
    SdlInput::Geometry g;
    g.box = Letterbox::Fit(960, 800);
    g.outputW = 960;
    g.outputH = 800;
    Input in;
    // Finger 7 becomes the one followed. It lands at (0.5 * 960, 0.25 * 800) = (480, 200), and
    // less the 240 pixel bar that is (240, 200).
    mapper.Handle(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), in, g);
    // SDL also sends touches as mouse events marked with SDL_TOUCH_MOUSEID. If this one counted,
    // the pointer would jump to x = 10 - 240 = -230.
    mapper.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID), in, g);
    EXPECT_TRUE(in.pointerDown);
    EXPECT_EQ(in.pointerPosition, (Vec2{240, 200}));
    in.EndFrame();
    mapper.Handle(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), in, g);  // a second finger
    mapper.Handle(Finger(SDL_FINGERMOTION, 8, 0.9f, 0.9f), in, g);
    // Lifting the second finger must not release the pointer, which finger 7 still holds.
    mapper.Handle(Finger(SDL_FINGERUP, 8, 0.9f, 0.9f), in, g);
    EXPECT_FALSE(in.pointerDown || in.pointerUp);
    EXPECT_TRUE(in.pointerHeld);
    EXPECT_EQ(in.pointerPosition, (Vec2{240, 200}));
    mapper.Handle(Finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f), in, g);
    // The made-up mouse release is ignored as well; only the real finger's release below ends the
    // press.
    mapper.Handle(Mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_TOUCH_MOUSEID), in, g);
    EXPECT_FALSE(in.pointerUp);
    mapper.Handle(Finger(SDL_FINGERUP, 7, 0.75f, 0.5f), in, g);
    EXPECT_TRUE(in.pointerUp);
    EXPECT_FALSE(in.pointerHeld);
    // 0.75 * 960 - 240 = 480 and 0.5 * 800 = 400.
    EXPECT_EQ(in.pointerPosition, (Vec2{480, 400}));
}

TEST(SdlInputTest, EscapeAndTheAndroidBackKeyAreBackButRepeatsAreNot) {
    SdlInput mapper;
    SdlInput::Geometry g;
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        // A new Input for each key, so that the flag set by Escape cannot hide a back key that
        // does nothing.
        Input in;
        mapper.Handle(Key(key), in, g);
        EXPECT_TRUE(in.backPressed) << key;
    }
    Input in;
    mapper.Handle(Key(SDLK_ESCAPE, true), in, g);
    mapper.Handle(Key(SDLK_SPACE), in, g);
    EXPECT_FALSE(in.backPressed);
}

// When the window gets the keyboard, SDL replays the keys it holds as
// presses; those are not the player's back key, a press after them is.
TEST(SdlInputTest, KeysHeldWhenTheWindowGetsFocusAreNotABackKey) {
    SdlInput mapper;
    SdlInput::Geometry g;
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    focus.window.timestamp = 70'000;
    Input in;
    mapper.Handle(focus, in, g);
    mapper.Handle(Key(SDLK_ESCAPE, false, 70'000), in, g);
    // The last millisecond inside the settling time is still ignored, and the press below, one
    // past it, counts. The press exactly at the limit is not tested.
    mapper.Handle(Key(SDLK_AC_BACK, false, 70'000 + SdlInput::kFocusSettleMs - 1), in, g);
    EXPECT_FALSE(in.backPressed);
    mapper.Handle(Key(SDLK_ESCAPE, false, 70'000 + SdlInput::kFocusSettleMs + 1), in, g);
    EXPECT_TRUE(in.backPressed);
}

TEST(SdlInputTest, WheelNotchesAddUpWithinAFrameAndFollowTheFlippedSetting) {
    SdlInput mapper;
    SdlInput::Geometry g;
    auto wheel = [](int y, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = direction;
        return e;
    };
    Input in;
    mapper.Handle(wheel(1, SDL_MOUSEWHEEL_NORMAL), in, g);
    mapper.Handle(wheel(2, SDL_MOUSEWHEEL_NORMAL), in, g);
    EXPECT_FLOAT_EQ(in.wheel, 3);
    // A flipped wheel event counts with its sign turned round: 1 + 2 - 1 = 2.
    mapper.Handle(wheel(1, SDL_MOUSEWHEEL_FLIPPED), in, g);
    EXPECT_FLOAT_EQ(in.wheel, 2);
    in.EndFrame();
    EXPECT_FLOAT_EQ(in.wheel, 0);
}

TEST(SdlInputTest, QuitAndWindowCloseEndTheRun) {
    SdlInput mapper;
    SdlInput::Geometry g;
    Input in;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(mapper.Handle(quit, in, g));
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_FALSE(mapper.Handle(close, in, g));
    // The same event with another window event code must let the run go on, so the window event
    // type alone does not end it.
    close.window.event = SDL_WINDOWEVENT_RESIZED;
    EXPECT_TRUE(mapper.Handle(close, in, g));
}

TEST(SdlInputTest, AMinimisedOrHiddenWindowIsHiddenForOneFrame) {
    SdlInput mapper;
    SdlInput::Geometry g;
    Input in;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    for (Uint8 event : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}) {
        e.window.event = event;
        EXPECT_TRUE(mapper.Handle(e, in, g));
        EXPECT_TRUE(in.hidden);
        // The flag lasts until the end of the frame, even though no event says the window is
        // visible again.
        in.EndFrame();
        EXPECT_FALSE(in.hidden);
    }
    // The flag starts out clear here and EndFrame is not called in this loop, so if one of these
    // events set it the check would fail.
    for (Uint8 event : {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_LOST}) {
        e.window.event = event;
        mapper.Handle(e, in, g);
        EXPECT_FALSE(in.hidden) << "window event " << static_cast<int>(event);
    }
}

using HeadlessInputTest = RenderTest;

TEST_F(HeadlessInputTest, PushedEventsArriveThroughPollEventsAndPressAButton) {
    // Twice the 480 x 800 reference size in both directions, so there are no bars and output
    // pixels are halved.
    Open(960, 1600);
    AddCamera(4);
    SceneObject& canvas = AddCanvas();
    SceneObject& o = scene().CreateObject("Play", &canvas);
    o.rectSize = {100, 50};
    int presses = 0;
    o.AddComponent<Button>().AddPressHandler([&] { ++presses; });

    // Output pixel (480, 800) is the frame's centre at twice the reference size.
    SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, 480, 800);
    SDL_Event up = Mouse(SDL_MOUSEBUTTONUP, 480, 800);
    services_.input.backPressed = true;  // the input of an earlier frame
    // The step ends by clearing the edges, so events have to be polled before the step that should
    // see them.
    engine_->Step(1.0f / 60);
    EXPECT_FALSE(services_.input.backPressed) << "edges are cleared each frame";
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    // Press and release are queued together and reach the button in a single step, which must
    // count as one press.
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    ASSERT_TRUE(backend_->PollEvents(services_.input));
    EXPECT_FALSE(services_.input.backPressed) << "polling adds only the pushed events";
    EXPECT_EQ(services_.input.pointerPosition, (Vec2{240, 400}));
    engine_->Step(1.0f / 60);
    EXPECT_EQ(presses, 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(backend_->PollEvents(services_.input));
}

}  // namespace
}  // namespace render_test
