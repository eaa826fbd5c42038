// The loading view's circling pieces and their fading trail.
#include <gtest/gtest.h>

#include <cmath>

#include "board/auto_destroy.h"
#include "engine/drawing.h"
#include "map_fixture.h"
#include "menu/item_loading.h"

namespace menu_test {
namespace {

class ItemLoadingTest : public MapScreenTest {
protected:
    std::vector<platform::SceneObject*> Pieces() {
        std::vector<platform::SceneObject*> out;
        for (auto* o : scene().AllObjects())
            if (o->GetComponent<ItemLoading>()) out.push_back(o);
        return out;
    }
    std::vector<platform::SceneObject*> Trail() {
        std::vector<platform::SceneObject*> out;
        for (auto* o : scene().AllObjects())
            if (o->GetComponent<Bong>()) out.push_back(o);
        return out;
    }
};

TEST_F(ItemLoadingTest, PiecesCompleteACircleIn72FrameSteps) {
    Open();
    auto pieces = Pieces();
    ASSERT_FALSE(pieces.empty());
    std::vector<platform::Vec3> start;
    for (auto* p : pieces) start.push_back(p->position());
    Step(36);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Half way round: 0.4 world units below the start, under the circle's centre.
        platform::Vec3 p = pieces[i]->position();
        EXPECT_NEAR(p.x, start[i].x, 1e-4f);
        EXPECT_NEAR(p.y, start[i].y - 0.4f, 1e-4f);
        EXPECT_NEAR(pieces[i]->GetComponent<ItemLoading>()->centre().y, start[i].y - 0.2f, 1e-6f);
    }
    Step(36);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        platform::Vec3 p = pieces[i]->position();
        EXPECT_NEAR(p.x, start[i].x, 1e-4f);
        EXPECT_NEAR(p.y, start[i].y, 1e-4f);
    }
}

TEST_F(ItemLoadingTest, PiecesTurnClockwise) {
    Open();
    auto* piece = Pieces().front();
    const float x0 = piece->position().x;
    Step();
    // From the top of the circle, clockwise on screen means to the right.
    EXPECT_GT(piece->position().x, x0);
}

TEST_F(ItemLoadingTest, TrailCopiesAreDroppedBehindThePieceAndFadeAway) {
    Open();
    auto pieces = Pieces();
    const auto* drawer = pieces.front()->GetComponent<platform::PictureDrawer>();
    Step(6);  // the first 0.1 s
    EXPECT_TRUE(Trail().empty());
    Step(2);
    auto trail = Trail();
    ASSERT_EQ(trail.size(), pieces.size());
    for (auto* copy : trail) {
        EXPECT_EQ(copy->parent(), nullptr);
        auto* d = copy->GetComponent<platform::PictureDrawer>();
        EXPECT_EQ(d->picture, drawer->picture);
        EXPECT_EQ(d->drawingOrder, drawer->drawingOrder - 1);
        EXPECT_EQ(copy->localScale, pieces.front()->localScale);
    }
    platform::ObjectRef first(trail.front());
    Step(30);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->GetComponent<platform::PictureDrawer>()->color.a, 0.5f, 0.05f);

    // Hiding the loading view stops the circling and the trail; copies vanish on their own.
    Back();
    ASSERT_FALSE(Shown("loading"));
    const platform::Vec3 stopped = pieces.front()->position();
    Step(10);
    EXPECT_EQ(pieces.front()->position(), stopped);
    StepSeconds(1.05f);
    EXPECT_TRUE(Trail().empty());
}

TEST_F(ItemLoadingTest, TrailRateFollowsTheTimer) {
    Open();
    const std::size_t pieces = Pieces().size();
    std::size_t dropped = 0;
    std::size_t before = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        std::size_t now = Trail().size();
        if (now > before) dropped += now - before;
        before = now;
    }
    // Two seconds, one copy every 7 frame steps or so, each lives one second.
    EXPECT_GE(dropped / pieces, 15u);
    EXPECT_LE(dropped / pieces, 18u);
}

}  // namespace
}  // namespace menu_test
