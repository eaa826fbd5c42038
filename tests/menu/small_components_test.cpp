// The small components: the resolution request, the video channel's button,
// the spinning decoration and the holder of one reference.
#include <gtest/gtest.h>

#include <cmath>

#include "map_fixture.h"
#include "screen_parts/small_components.h"

namespace menu_test {
namespace {

/// A display that notes the resolution requests it gets.
class RequestDisplay final : public platform::Display {
public:
    // Both sizes come from the reference frame, which is also what the resolution request is
    // expected to ask for.
    int width() const override { return platform::kReferenceFrame.width; }
    int height() const override { return platform::kReferenceFrame.height; }
    // Requests are kept in arrival order, so one comparison with a list checks both how many came
    // and what each asked for.
    void RequestResolution(int w, int h, bool full) override { requests.push_back({w, h, full}); }
    platform::RgbImage Capture() override { return {}; }
    struct Request {
        int w, h;
        bool fullscreen;
        friend bool operator==(const Request&, const Request&) = default;
    };
    std::vector<Request> requests;
};

using SmallComponentsTest = MapScreenTest;

TEST_F(SmallComponentsTest, MapScreenAsksForThePortraitFrameOnceBeforeItsFirstFrame) {
    RequestDisplay requests;
    // The display has to be in place before the screen is opened again, so that the new screen's
    // requests land in this local object.
    services.display = &requests;
    OpenAgain();
    EXPECT_TRUE(requests.requests.empty()) << "before the first frame, not at creation";
    Step(30);
    // Comparing the whole list after 30 steps also proves that later frames add no second request.
    EXPECT_EQ(requests.requests, (std::vector<RequestDisplay::Request>{
                                     {platform::kReferenceFrame.width, platform::kReferenceFrame.height, true}}));
}

TEST_F(SmallComponentsTest, VideoButtonOpensTheChannelSetInTheSettings) {
    options.videoChannelUrl = "https://video.example.invalid/c/keoburst";
    OpenAgain();
    Step();
    ASSERT_TRUE(Shown("YoutubeBtn"));
    Press("YoutubeBtn");
    EXPECT_EQ(urls.opened(), (std::vector<std::string>{"https://video.example.invalid/c/keoburst"}));
    EXPECT_EQ(LogCount("is this working?"), 1);
    // The row of four stays centred on the frame.
    const platform::Rect sound = ButtonOf("soundClick").ScreenRect(), video = ButtonOf("YoutubeBtn").ScreenRect();
    // A centred row has equal margins, so its left edge plus its right edge equals the frame's
    // width: in a frame 100 wide, a row from 10 to 90 gives 10 + 90 = 100.
    EXPECT_FLOAT_EQ(sound.x + (video.x + video.w), platform::kReferenceFrame.width);
}

TEST_F(SmallComponentsTest, WithoutAChannelTheMenuHasNoVideoButton) {
    OpenAgain();
    Step();
    EXPECT_EQ(Find("YoutubeBtn"), nullptr);
    const platform::Rect sound = ButtonOf("soundClick").ScreenRect(), camera = ButtonOf("ScreenShot").ScreenRect();
    EXPECT_FLOAT_EQ(sound.x + (camera.x + camera.w), platform::kReferenceFrame.width) << "the three left are centred";
}

TEST_F(SmallComponentsTest, VideoButtonWithNoAddressStillLogs) {
    Open();
    // The menu leaves this button out when there is no channel, so the component is made by hand
    // and its handler called directly.
    auto& button = scene().CreateObject("Channel").AddComponent<YtChannelBtn>();
    button.YoutubeBtn();
    EXPECT_TRUE(urls.opened().empty()) << "an empty address is refused";
    EXPECT_EQ(LogCount("is this working?"), 1);
}

// The expected turn is speed + sin(angle / 2), since a quaternion's z holds the sine of half the
// angle. For angle 60 and speed 2 that is 2 + sin 30 = 2.5.
TEST(RayRotationTurn, AddsSpeedPlusTheQuaternionsZ) {
    struct Case {
        float angle, speed, turn;
    };
    const Case cases[] = {
        {0, 2, 2},      // sin 0
        {180, 2, 3},    // sin 90
        {360, 2, 2},    // sin 180
        {540, 2, 1},    // sin 270: the other half of the quaternion's double turn
        {60, 2, 2.5f},  // sin 30
        {180, 0, 1},   {0, -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " speed " << c.speed);
        EXPECT_NEAR(RayRotation::TurnAt(c.angle, c.speed), c.turn, 1e-5f);
    }
}

TEST_F(SmallComponentsTest, RaysTurnEveryFrameStepWhateverTheTimeScale) {
    Open();
    auto& rays = scene().CreateObject("Rays");
    auto& spin = rays.AddComponent<RayRotation>();
    EXPECT_EQ(spin.speed, 2.0f);
    Step();  // Start
    // The first step can already turn the rays, so the angle is set back to 0 to give the next
    // step a known start.
    rays.localRotation = 0;
    Step();
    EXPECT_NEAR(rays.localRotation, 2.0f, 1e-4f) << "2 degrees at angle 0";
    rays.localRotation = 180;
    Step();
    EXPECT_NEAR(rays.localRotation, 183.0f, 1e-4f) << "3 degrees at angle 180";

    services.time.SetTimeScale(0);  // a paused game
    const float before = rays.localRotation;
    Step();
    EXPECT_GT(rays.localRotation, before);
}

TEST_F(SmallComponentsTest, RaysFollowTheirWorldAngleAndStayWithinTwoTurns) {
    Open();
    auto& parent = scene().CreateObject("Tilted");
    // With the parent at 180 the child's world angle is 180 while its local angle is 0. The turn
    // is then 2 + sin 90 = 3; taken from the local angle it would be 2.
    parent.localRotation = 180;
    auto& rays = scene().CreateObject("Rays", &parent);
    rays.AddComponent<RayRotation>();
    Step();
    EXPECT_NEAR(rays.localRotation, 3.0f, 1e-4f) << "its world angle is 180";
    // At speed 2 each step adds between 1 and 3 degrees, so 10000 steps add at least 10000. The
    // bound of 720 holds only if the angle is wrapped on the way.
    for (int i = 0; i < 10000; ++i) Step();
    EXPECT_LT(std::fabs(rays.localRotation), 720.0f);
    EXPECT_GE(rays.localRotation, 0.0f);
}

TEST_F(SmallComponentsTest, TestMatrixHoldsItsReferenceAndDoesNothing) {
    Open();
    auto& target = scene().CreateObject("Target");
    auto& holder = scene().CreateObject("Holder").AddComponent<TestMatrix>();
    holder.x = &target;
    // This is a copy, not a reference, so a move of the target during the steps would show.
    const auto before = target.localPosition;
    Step(3);
    EXPECT_EQ(holder.x, &target);
    EXPECT_EQ(target.localPosition, before);
}

}  // namespace
}  // namespace menu_test
