// Point picks, pick shape bounds and the camera's screen/world conversions.
#include <gtest/gtest.h>

#include "engine/drawing.h"
#include "engine_fixture.h"

namespace platform::test {
namespace {

// Pieces are created and picked by world point with no camera and no frame step in between, so
// these tests see the pick rules alone.
class PickTest : public EngineTest {
protected:
    /// A pickable candy-like object: a picture drawer and a pick shape.
    PickShape& Piece(const char* name, Vec3 at, int order, Vec2 size = {1, 1}, SceneObject* parent = nullptr) {
        SceneObject& o = scene().CreateObject(name, parent);
        o.localPosition = at;
        o.AddComponent<PictureDrawer>().drawingOrder = order;
        PickShape& shape = o.AddComponent<PickShape>();
        shape.size = size;
        return shape;
    }
    // The pointer belongs to the picked object's name, so it holds only while that object lives. A
    // miss gives "none", which lets one table list hits and misses alike.
    const char* PickedName(Vec2 world) {
        PickShape* s = scene().PickPoint(world);
        return s ? s->object().name.c_str() : "none";
    }
};

// Boxes are one unit wide and overlap in pairs. "low" spans x -0.5 to 0.5 and "high" -0.1 to 0.9,
// so x 0.2 lies in both and order 5 wins. At 3.1 both ties match with order 2 and the later one
// wins, so the order of the Piece calls matters. The edge itself counts: y 0.5 hits "negative",
// 0.51 misses.
TEST_F(PickTest, TopmostByDrawingOrderThenLatestCreated) {
    Piece("low", {0, 0, 0}, 1);
    Piece("high", {0.4f, 0, 0}, 5);
    Piece("tie early", {3, 0, 0}, 2);
    Piece("tie late", {3.2f, 0, 0}, 2);
    Piece("negative", {6, 0, 0}, -3);
    struct {
        Vec2 at;
        const char* expected;
    } cases[] = {
        {{-0.3f, 0}, "low"},     {{0.2f, 0}, "high"},     {{0.85f, 0.4f}, "high"}, {{2.6f, 0}, "tie early"},
        {{3.1f, 0}, "tie late"}, {{6, 0.5f}, "negative"}, {{6, 0.51f}, "none"},    {{10, 10}, "none"},
    };
    for (const auto& c : cases) EXPECT_STREQ(PickedName(c.at), c.expected) << c.at.x << ", " << c.at.y;
}

TEST_F(PickTest, HiddenObjectsAndDisabledShapesAreNotPicked) {
    Piece("below", {0, 0, 0}, 0);
    PickShape& disabled = Piece("disabled", {0, 0, 0}, 3);
    PickShape& hidden = Piece("hidden", {0, 0, 0}, 4);
    // Two separate switches: this one turns off the shape, the next hides the whole object. Either
    // must uncover the piece of order 0 beneath.
    disabled.enabled = false;
    hidden.object().SetActive(false);
    EXPECT_STREQ(PickedName({0, 0}), "below");
    hidden.object().SetActive(true);
    EXPECT_STREQ(PickedName({0, 0}), "hidden");
    // The pick must miss a destroyed object at once, without a frame step. "disabled" is still
    // off, so the pick falls through to "below".
    scene().Destroy(&hidden.object());
    EXPECT_STREQ(PickedName({0, 0}), "below");
}

TEST_F(PickTest, BoundsFollowTheWorldScale) {
    SceneObject& board = scene().CreateObject("board");
    board.localScale = {0.5f, 0.5f, 1};
    board.localPosition = {1, 1, 0};
    PickShape& shape = Piece("piece", {2, 0, 0}, 0, {1.2f, 1.2f}, &board);
    // Scales multiply down the tree: x is 0.5 * -2 = -1 and y is 0.5 * 3 = 1.5, so the 1.2 square
    // becomes 1.2 by 1.8.
    shape.object().localScale = {-2, 3, 1};  // a mirrored piece still has a positive box
    Vec2 b = shape.BoundsSize();
    EXPECT_FLOAT_EQ(b.x, 1.2f);
    EXPECT_FLOAT_EQ(b.y, 1.8f);
    // Centre at (1 + 2 * 0.5, 1) = (2, 1).
    EXPECT_STREQ(PickedName({2.59f, 1.89f}), "piece");
    // Half the box is 0.6 by 0.9, which puts the edges at x 2.6 and y 1.9; the points sit 0.01 to
    // either side.
    EXPECT_STREQ(PickedName({2.61f, 1}), "none");
    EXPECT_STREQ(PickedName({2, 1.91f}), "none");
}

class CameraTest : public EngineTest {
protected:
    Camera& NewCamera(Vec3 at, float size) {
        SceneObject& o = scene().CreateObject("Main Camera");
        o.localPosition = at;
        Camera& c = o.AddComponent<Camera>();
        c.orthographicSize = size;
        return c;
    }
};

TEST_F(CameraTest, ScreenToWorldMapsTheReferenceFrame) {
    // That is 80 pixels a unit. Pixel y grows downwards and world y upwards, so (320, 480), 80
    // right of and 80 below the centre, is (1 + 1, -2 - 1).
    Camera& cam = NewCamera({1, -2, -10}, 5);  // 10 world units over 800 pixels
    struct {
        Vec2 pixel;
        Vec2 world;
    } cases[] = {
        {{240, 400}, {1, -2}},
        {{0, 0}, {1 - 3, -2 + 5}},
        {{kReferenceFrame.width, kReferenceFrame.height}, {1 + 3, -2 - 5}},
        {{320, 480}, {2, -3}},
    };
    for (const auto& c : cases) {
        Vec2 w = cam.ScreenToWorld(c.pixel);
        EXPECT_NEAR(w.x, c.world.x, 1e-4) << c.pixel.x << ", " << c.pixel.y;
        EXPECT_NEAR(w.y, c.world.y, 1e-4) << c.pixel.x << ", " << c.pixel.y;
    }
}

TEST_F(CameraTest, WorldToScreenIsTheInverse) {
    Camera& cam = NewCamera({0.5f, 3, -10}, 2.5f);
    for (Vec2 px : {Vec2{0, 0}, Vec2{17.5f, 733}, Vec2{240, 400}, Vec2{479, 1}, Vec2{-20, 900}}) {
        // The z of 4 must have no effect on the pixel. The last point lies outside the frame, so
        // the conversion may not clamp.
        Vec2 back = cam.WorldToScreen({cam.ScreenToWorld(px).x, cam.ScreenToWorld(px).y, 4});
        EXPECT_NEAR(back.x, px.x, 1e-3);
        EXPECT_NEAR(back.y, px.y, 1e-3);
    }
}

TEST_F(CameraTest, MainCameraIsTheFirstShownOne) {
    Camera& hidden = NewCamera({}, 1);
    Camera& shown = NewCamera({}, 2);
    hidden.object().SetActive(false);
    // The hidden camera was created first, so it takes over again as soon as it is shown: the
    // answer must follow the current state.
    EXPECT_EQ(scene().mainCamera(), &shown);
    hidden.object().SetActive(true);
    EXPECT_EQ(scene().mainCamera(), &hidden);
}

TEST_F(CameraTest, TapPicksThroughTheCamera) {
    Camera& cam = NewCamera({0, 0, -10}, 4);
    SceneObject& o = scene().CreateObject("candy");
    o.localPosition = {1, 2, 0};
    o.AddComponent<PickShape>();
    // Size 4 gives 8 units over 800 pixels, so the candy at (1, 2) lands on pixel (340, 200).
    Vec2 px = cam.WorldToScreen(o.position());
    EXPECT_EQ(scene().PickPoint(cam.ScreenToWorld(px)), o.GetComponent<PickShape>());
    EXPECT_EQ(scene().PickPoint(cam.ScreenToWorld({px.x + 60, px.y})), nullptr);  // 60 px = 0.6 units
}

}  // namespace
}  // namespace platform::test
