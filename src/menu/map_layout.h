// Geometry of the world map: the road's centre line, where the level buttons stand, where their cards go.
#pragma once

#include <vector>

#include "platform/math.h"

/// Sizes and positions on the world map's content, in reference pixels with
/// the origin at the content's top left and y downward (as the map picture
/// is drawn). The road follows x(y) = 240 + 150 sin(2π · 4.5 · t) with
/// t = (y − 80) / 2240, for y from 80 to 2320.
namespace map_layout {

inline constexpr float kContentWidth = platform::kReferenceFrame.width;
inline constexpr float kContentHeight = 2400;
inline constexpr float kPathTop = 80;
inline constexpr float kPathBottom = 2320;
/// Half the width of the drawn road, edge included.
inline constexpr float kRoadHalfWidth = 28;
/// Diameter of a level button's round plate.
inline constexpr float kNodeSize = 64;
/// The card beside each level button (target and best score): room for
/// texts of 16 reference pixels (12 CSS pixels on a phone 360 wide), and no
/// more, so that every card still finds its place on the crowded road.
inline constexpr platform::Vec2 kCardSize{68, 66};
/// Gap kept between a card and the content's edges, the plates and other
/// cards; at the top, where the map's title bar overhangs the content, more.
inline constexpr float kEdgeMargin = 3;
inline constexpr float kTopMargin = 12;
inline constexpr float kCardGap = 4;

/// x of the road's centre line at height y.
float PathX(float y);

/// The points of `count` level buttons on the road, spaced evenly along its
/// length, the first at the top end and the last at the bottom end (one
/// button stands at the top end). Empty for a count below 1.
std::vector<platform::Vec2> LevelPoints(int count);

/// Centres of the cards of the level buttons at `points` (in LevelPoints
/// order). Each card stands as close to its own button as it can while it
/// keeps kCardGap clear of every plate, kRoadHalfWidth clear of the road's
/// centre line, clear of the cards placed before it and inside the content,
/// and lies nearer its own plate than any other, so that it reads as that
/// level's card. Where no such place exists (a road more crowded than the
/// game's) the card keeps only the first three rules, then only the plates.
std::vector<platform::Vec2> CardCentres(const std::vector<platform::Vec2>& points);

}  // namespace map_layout
