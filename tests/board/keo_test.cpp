// The candies' own behaviour: growth, flight, landing, removal sound and
// effect; AutoDestroy and Bong.
#include <cmath>
#include <functional>

#include "board/auto_destroy.h"
#include "board/board_templates.h"
#include "board_test_support.h"
#include "engine/drawing.h"
#include "engine/ui.h"

namespace board::testing {
namespace {

// Follows candies frame by frame at 60 steps a second, from the tap through growth or flight to
// the burst, and checks the short-lived effect they leave. The numbers rest on two rates: growth
// by a factor of 1 + 2/60 per frame, and flight of 9/60 units per frame. Tests of a removal tap
// first and then step 9 frames for a small group or 18 for a combo, when candies turn into effects
// and sounds. Boards come from the shared fixture, while the two timed components at the end run
// on a bare harness with no match started.
MatchSettings AllDifferent() {
    MatchSettings s;
    s.candies = MatchSettings::Candies::AllDifferent;
    return s;
}

// Sums over the whole list of effect names, so a burst in an unexpected colour is counted too.
int EffectCount(const BoardHarness& harness) {
    int n = 0;
    for (std::string_view name : kEffectNames) n += harness.CountObjects(name);
    return n;
}

// Gives the first object of that name in scene order, or null when there is none. Where three
// candies burst together it stands for whichever comes first.
platform::SceneObject* FindEffect(const BoardHarness& harness, std::string_view name) {
    for (platform::SceneObject* o : harness.scene().AllObjects())
        if (o->name == name) return o;
    return nullptr;
}

class Candy : public BoardTest {};

TEST_F(Candy, GroupOfThreeGrowsForNineFramesThenBurstsAtThatSize) {
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}}));
    platform::SceneObject* candy = harness.board().cell(1, 0);
    // Growth compounds: each frame multiplies the scale by about 1.0333. Eight frames give a
    // factor of about 1.30 and nine about 1.34, the ratio expected of the effect below.
    const float perFrame = 1 + 2 * (1.0f / 60);
    harness.Tap(1, 0);
    // The frame of the tap notes the removal without growing the candy, so eight steps make eight
    // growths.
    harness.Step(8);
    EXPECT_NEAR(candy->localScale.x, 0.38f * std::pow(perFrame, 8.0f), 1e-5f);
    EXPECT_EQ(candy->position(), harness.board().RestingPosition(1, 0)) << "a growing candy stays in place";
    EXPECT_EQ(EffectCount(harness), 0);

    harness.Step(1);  // 0.15 s
    EXPECT_EQ(harness.CountObjects("explosionRed"), 3) << "Tao bursts red";
    platform::SceneObject* effect = FindEffect(harness, "explosionRed");
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->localScale.x / 0.38f, 1.34f, 0.005f);
    // The effect takes over the scale the candy had after its ninth growth. One growth more or
    // less would miss the tolerance.
    EXPECT_NEAR(effect->localScale.x, 0.38f * std::pow(perFrame, 9.0f), 1e-5f);
    EXPECT_EQ(effect->localScale.x, effect->localScale.y);
    EXPECT_NE(effect->GetComponent<AutoDestroy>(), nullptr);
    EXPECT_EQ(harness.Plays("eat"), 3);
    EXPECT_EQ(harness.Plays("combo"), 0);
}

TEST_F(Candy, ComboFliesIntoTheTappedCandyWhichAloneBursts) {
    auto& harness = StartWith(DeadRowsWith('N', {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}));
    platform::SceneObject* tapped = harness.board().cell(0, 2);
    platform::SceneObject* far = harness.board().cell(0, 5);
    const platform::Vec3 at = tapped->position();
    const float before = platform::Length(far->position() - at);
    harness.Tap(0, 2);
    harness.Step(5);
    EXPECT_EQ(tapped->position(), at) << "the tapped candy grows in place";
    // The others set off in the frame of the tap itself: six steps so far.
    EXPECT_NEAR(platform::Length(far->position() - at), before - 6 * 9.0f / 60, 1e-4f);

    // With the five frames above this makes 18, the 0.3 s of a combo.
    harness.Step(13);  // 0.3 s
    EXPECT_EQ(harness.Plays("combo"), 1);
    EXPECT_EQ(harness.Plays("eat"), 0);
    EXPECT_EQ(EffectCount(harness), 1) << "only the tapped candy leaves an effect";
    platform::SceneObject* effect = FindEffect(harness, "explosionYellow");
    ASSERT_NE(effect, nullptr) << "Ngo bursts yellow";
    // Eighteen growths give 1.0333 to the power of 18, about 1.804, hence the wider tolerance
    // around 1.80.
    EXPECT_NEAR(effect->localScale.x / 0.38f, 1.80f, 0.01f);
    EXPECT_EQ(effect->position(), at);
}

TEST_F(Candy, EachKindBurstsInItsOwnColour) {
    struct Case {
        const char* kind;
        const char* effect;
    };
    for (Case c : {Case{"Tao", "explosionRed"}, Case{"Ot", "explosionGreen"}, Case{"Dua", "explosionGreen"},
                   Case{"Dau", "explosionPink"}, Case{"Ngo", "explosionYellow"}, Case{"Hanh", "explosionYellow"}}) {
        auto& harness = Start(AllDifferent());
        // The board starts without two matching candies, so these three retyped cells are the only
        // group, and its size is known to be three.
        for (int r = 0; r < 3; ++r) harness.Retype(r, 0, c.kind);
        harness.Tap(0, 0);
        harness.Step(9);
        EXPECT_EQ(harness.CountObjects(c.effect), 3) << c.kind;
        // The total equals the count of the expected effect, which rules out a second colour
        // beside it.
        EXPECT_EQ(EffectCount(harness), 3) << c.kind;
        EXPECT_EQ(harness.Plays("eat"), 3) << c.kind;
        platform::SceneObject* effect = FindEffect(harness, c.effect);
        auto* drawer = effect->GetComponentInChildren<platform::PictureDrawer>();
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(drawer->picture.name, c.effect);
        EXPECT_EQ(drawer->drawingOrder, 4);
        // 21 frames, three more than an effect lives. The board left behind has no group, so it is
        // also reset in this time; a count of 0 shows that the candies leaving in the reset add no
        // effects.
        harness.StepSeconds(0.35f);
        EXPECT_EQ(EffectCount(harness), 0) << "an effect lives 0.3 s";
    }
}

TEST_F(Candy, EffectBurstsOutAndFades) {
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}}));
    harness.Tap(0, 0);
    harness.Step(9);
    platform::SceneObject* effect = FindEffect(harness, "explosionRed");
    ASSERT_NE(effect, nullptr);
    platform::SceneObject* burst = effect->FindChild("Burst");
    ASSERT_NE(burst, nullptr);
    auto* drawer = burst->GetComponent<platform::PictureDrawer>();
    EXPECT_EQ(burst->localScale.x, 1.0f);
    EXPECT_EQ(drawer->color.a, 1.0f);
    // 15 of the effect's 18 frames, late enough for a clear change and early enough that the
    // objects still exist. Growth and fading happen on the child, so the root keeps the size taken
    // over from the candy.
    harness.Step(15);
    EXPECT_GT(burst->localScale.x, 1.3f);
    EXPECT_LT(drawer->color.a, 0.35f);
}

TEST_F(Candy, CandyWithinOneStepLandsExactly) {
    auto& harness = Start();
    platform::SceneObject* near = harness.board().cell(4, 4);
    platform::SceneObject* far = harness.board().cell(5, 5);
    const platform::Vec3 nearRest = harness.board().RestingPosition(4, 4);
    const platform::Vec3 farRest = harness.board().RestingPosition(5, 5);
    // The offset is about 0.112 long, less than one step of 0.15. A full step would overshoot the
    // cell, so the candy must be set exactly on it; the check below is exact equality for that
    // reason.
    near->SetPosition(nearRest + platform::Vec3{0.1f, 0.05f, 0});  // 0.112 < 9/60
    far->SetPosition(farRest + platform::Vec3{0, 0.5f, 0});
    harness.Step();
    EXPECT_EQ(near->position(), nearRest);
    EXPECT_NEAR(far->position().y - farRest.y, 0.5f - 9.0f / 60, 1e-5f);
    // The far candy has 0.35 left after the first step, then 0.20, 0.05 and 0. It lands on the
    // fourth step, and the fifth shows that it stays.
    harness.Step(4);
    EXPECT_EQ(near->position(), nearRest) << "and stays there";
    EXPECT_EQ(far->position(), farRest);
}

// A candy at rest waits out of the frame steps; what it is told afterwards,
// whoever tells it, it does from the next frame step as one that had been
// stepped all along.
TEST_F(Candy, ACandyAtRestAnswersEveryChangeOfItsCellOrFlags) {
    struct Case {
        const char* change;
        std::function<void(Keo&, BoardHarness&)> make;
        // What one frame step after the change did.
        std::function<bool(platform::SceneObject& candy, platform::Vec3 before, BoardHarness&)> did;
    };
    // The distance covered in one frame step. A candy that missed its wake-up would have moved 0,
    // and one that tried to catch up on its idle time would have moved further.
    const float step = 9.0f / 60;
    const Case cases[] = {
        {"a new row", [](Keo& k, BoardHarness&) { k.Row = 5; },
         [&](platform::SceneObject& candy, platform::Vec3 before, BoardHarness&) {
             return std::fabs(candy.position().y - before.y - step) < 1e-5f && candy.position().x == before.x;
         }},
        {"a new column", [](Keo& k, BoardHarness&) { k.Column = 3; },
         [&](platform::SceneObject& candy, platform::Vec3 before, BoardHarness&) {
             // Column 3 lies to the left of column 4, so x must fall by one step while y stays
             // exactly the same.
             return std::fabs(candy.position().x - before.x + step) < 1e-5f && candy.position().y == before.y;
         }},
        {"big", [](Keo& k, BoardHarness&) { k.big = true; },
         // the first step only notes it; the second grows
         [](platform::SceneObject& candy, platform::Vec3, BoardHarness& harness) {
             harness.Step();
             return candy.localScale.x > 0.38f;
         }},
        {"reset", [](Keo& k, BoardHarness&) { k.reset = true; },
         [&](platform::SceneObject& candy, platform::Vec3 before, BoardHarness&) {
             // Checks the length of the move and not its direction, since the gathering point may
             // lie anywhere relative to the candy.
             return std::fabs(platform::Length(candy.position() - before) - step) < 1e-5f;
         }},
        {"a combo",
         [](Keo& k, BoardHarness& harness) {
             // The target is set before the flag, because a combo candy flies towards it from the
             // next step on.
             GameData::TargetCombo = harness.board().cell(0, 0);
             k.isCombo = true;
         },
         [&](platform::SceneObject& candy, platform::Vec3 before, BoardHarness&) {
             return std::fabs(platform::Length(candy.position() - before) - step) < 1e-5f;
         }},
        {"scale", [](Keo& k, BoardHarness&) { k.scale = true; },
         [](platform::SceneObject& candy, platform::Vec3, BoardHarness&) {
             // The flag is a one-time request: the step that plays the animation also clears it,
             // otherwise the clip would restart each frame.
             return candy.GetComponentInChildren<platform::Animator>()->playCount() == 1 &&
                    !candy.GetComponent<Keo>()->scale;
         }},
    };
    for (const Case& c : cases) {
        auto& harness = Start();
        // Half a second without change, so the candy has stopped being stepped before the change
        // is made. Without this wait the test would not show that the change wakes it.
        harness.Step(30);  // long at rest
        platform::SceneObject* candy = harness.board().cell(4, 4);
        Keo& keo = *candy->GetComponent<Keo>();
        const platform::Vec3 before = candy->position();
        ASSERT_EQ(before, harness.board().RestingPosition(4, 4));
        c.make(keo, harness);
        harness.Step();
        EXPECT_TRUE(c.did(*candy, before, harness)) << c.change;
    }
}

TEST_F(Candy, LeavingTheScreenIsNoRemoval) {
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}}));
    harness.Tap(0, 0);
    // Unloads the screen while the removal is still in its delay. The candies are destroyed all
    // the same, so destruction alone must not trigger the burst or the sound.
    harness.scene().UnloadScreen();
    EXPECT_EQ(EffectCount(harness), 0);
    EXPECT_EQ(harness.Plays("eat"), 0);
}

// --- AutoDestroy and Bong -----------------------------------------------------------

TEST_F(Candy, AutoDestroyWaitsItsTimeOrPointThreeSeconds) {
    struct Case {
        float timeDes;
        float lives;
    };
    // A time of 0 does not mean at once: it falls back to 0.3 s.
    for (Case c : {Case{0.5f, 0.5f}, Case{0.0f, 0.3f}}) {
        BoardHarness harness;
        auto& effect = harness.scene().CreateObject("effect");
        effect.AddComponent<AutoDestroy>().timeDes = c.timeDes;
        platform::ObjectRef ref(effect);
        // The time runs from the end of the object's first frame, so this step is kept out of the
        // sum. The checks then fall 0.05 s, or three frames, before the end and at the end.
        harness.Step();  // its first frame
        harness.StepSeconds(c.lives - 0.05f);
        EXPECT_TRUE(static_cast<bool>(ref)) << "timeDes " << c.timeDes;
        harness.StepSeconds(0.05f);
        EXPECT_FALSE(static_cast<bool>(ref)) << "timeDes " << c.timeDes;
    }
}

TEST_F(Candy, BongFadesOutOverOneSecond) {
    BoardHarness harness;
    auto& copy = harness.scene().CreateObject("copy");
    auto& drawer = copy.AddComponent<platform::PictureDrawer>();
    drawer.color = {0.2f, 0.4f, 0.6f, 1};
    copy.AddComponent<Bong>();
    platform::ObjectRef ref(copy);
    harness.StepSeconds(0.5f);
    // The tolerance of 0.02 is slightly more than the 1/60 that one frame takes off, so the fade
    // may start a frame early or late.
    EXPECT_NEAR(drawer.color.a, 0.5f, 0.02f);
    EXPECT_EQ(drawer.color.r, 0.2f);
    EXPECT_EQ(drawer.color.g, 0.4f);
    EXPECT_EQ(drawer.color.b, 0.6f);
    harness.StepSeconds(0.55f);
    // By now 1.05 s have passed and the object is gone, so only the weak reference may be asked;
    // the drawer reference above must not be used any more.
    EXPECT_FALSE(static_cast<bool>(ref));
}

}  // namespace
}  // namespace board::testing
