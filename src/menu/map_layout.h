// Geometry of the world map: the road's centre line, where the level buttons stand, where their cards go.
#pragma once

#include <vector>

#include "platform/math.h"

/// Sizes and positions on the world map's content, in reference pixels with
/// the origin at the content's top left and y downward (as the map picture
/// is drawn). The road follows x(y) = 240 + 150 sin(2π · 4.5 · t) with
/// t = (y − 80) / 2240, for y from 80 to 2320.
namespace map_layout {

inline constexpr float kContentWidth = 480;
inline constexpr float kContentHeight = 2400;
inline constexpr float kPathTop = 80;
inline constexpr float kPathBottom = 2320;
/// Half the width of the drawn road, edge included.
inline constexpr float kRoadHalfWidth = 28;
/// Diameter of a level button's round plate.
inline constexpr float kNodeSize = 64;
/// The small card beside each level button (target and best score).
inline constexpr platform::Vec2 kCardSize{50, 62};
/// Distance from a level button's centre to its card's centre.
inline constexpr float kCardDistance = 80;
/// Gap kept between a card and the content's edges.
inline constexpr float kEdgeMargin = 3;

/// x of the road's centre line at height y.
float PathX(float y);

/// The points of `count` level buttons on the road, spaced evenly along its
/// length, the first at the top end and the last at the bottom end (one
/// button stands at the top end). Empty for a count below 1.
std::vector<platform::Vec2> LevelPoints(int count);

/// Centre of the card of the level button at `point` (a point of the road):
/// `kCardDistance` away across the road, on the outer side of the bend,
/// flipped to the other side where the card would leave the content at the
/// top or bottom, and pushed inside the content's left and right edges.
platform::Vec2 CardCentre(platform::Vec2 point);

}  // namespace map_layout
