// The world map's geometry: buttons along the road, cards clear of everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "menu/map_layout.h"

namespace {

using platform::Rect;
using platform::Vec2;
using namespace map_layout;

float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

Rect CardRect(Vec2 centre) {
    return {centre.x - kCardSize.x / 2, centre.y - kCardSize.y / 2, kCardSize.x, kCardSize.y};
}

/// Distance from a point to the nearest point of a rectangle (0 inside).
float DistanceToRect(Vec2 p, Rect r) {
    float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.w)});
    float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.h)});
    return std::hypot(dx, dy);
}

bool Overlap(Rect a, Rect b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

TEST(MapLayout, ButtonsStandOnTheRoadEvenlySpacedFromTopToBottom) {
    auto points = LevelPoints(50);
    ASSERT_EQ(points.size(), 50u);
    EXPECT_FLOAT_EQ(points.front().y, kPathTop);
    EXPECT_FLOAT_EQ(points.back().y, kPathBottom);
    const float spacing = Distance(points[0], points[1]);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, PathX(points[i].y), 1e-3f) << i;
        if (i > 0) {
            EXPECT_GT(points[i].y, points[i - 1].y) << i;
            // Equal lengths of road; the straight-line gap is shorter where the road bends.
            EXPECT_LE(Distance(points[i], points[i - 1]), spacing + 0.01f) << i;
            EXPECT_GE(Distance(points[i], points[i - 1]), spacing * 0.9f) << i;
            EXPECT_GE(Distance(points[i], points[i - 1]), kNodeSize + 2) << "plates touch at " << i;
        }
    }
}

TEST(MapLayout, SmallCounts) {
    EXPECT_TRUE(LevelPoints(0).empty());
    auto one = LevelPoints(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].y, kPathTop);
    auto two = LevelPoints(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FLOAT_EQ(two[1].y, kPathBottom);
}

TEST(MapLayout, CardsStayClearOfPlatesRoadEachOtherAndTheEdges) {
    auto points = LevelPoints(50);
    std::vector<Rect> cards;
    for (Vec2 c : CardCentres(points)) cards.push_back(CardRect(c));
    ASSERT_EQ(cards.size(), points.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE("card of level " + std::to_string(i + 1));
        const Rect& c = cards[i];
        EXPECT_GE(c.x, 0);
        EXPECT_GE(c.y, 0);
        EXPECT_LE(c.x + c.w, kContentWidth);
        EXPECT_LE(c.y + c.h, kContentHeight);
        for (std::size_t j = 0; j < points.size(); ++j) {
            EXPECT_GE(DistanceToRect(points[j], c), kNodeSize / 2 + 4) << "plate or badge of level " << j + 1;
            if (j != i) {
                EXPECT_GT(DistanceToRect(points[j], c), DistanceToRect(points[i], c))
                    << "the card lies nearer level " << j + 1 << " than its own";
            }
        }
        EXPECT_LE(DistanceToRect(points[i], c), kNodeSize / 2 + 20) << "the card stands away from its own plate";
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(c, cards[j])) << "card of level " << j + 1;
        for (float y = kPathTop; y <= kPathBottom; y += 1) {
            if (DistanceToRect({PathX(y), y}, c) < kRoadHalfWidth) {
                ADD_FAILURE() << "on the road at y " << y;
                break;
            }
        }
    }
}

// Fewer levels leave more room: every card still finds a place by the rules.
TEST(MapLayout, CardsOfSmallLevelSetsStandBesideTheirPlates) {
    for (int count : {1, 2, 5, 20}) {
        SCOPED_TRACE(std::to_string(count) + " levels");
        auto points = LevelPoints(count);
        auto centres = CardCentres(points);
        ASSERT_EQ(centres.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Rect c = CardRect(centres[i]);
            EXPECT_GE(DistanceToRect(points[i], c), kNodeSize / 2 + 4);
            EXPECT_LE(DistanceToRect(points[i], c), kNodeSize / 2 + 20);
            EXPECT_GE(c.x, 0);
            EXPECT_LE(c.x + c.w, kContentWidth);
        }
    }
}

}  // namespace
