// The world map's road and the level buttons spaced along it.
#include "menu/map_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace map_layout {

namespace {

constexpr float kSwings = 4.5f;
constexpr float kAmplitude = 150;
constexpr float kPathLength = kPathBottom - kPathTop;
constexpr float kWave = 2 * std::numbers::pi_v<float> * kSwings / kPathLength;  // radians per pixel
constexpr int kSteps = 4480;  // integration steps along the road (half a pixel each)

float Phase(float y) { return kWave * (y - kPathTop); }

}  // namespace

float PathX(float y) { return platform::kFrameCentre.x + kAmplitude * std::sin(Phase(y)); }

std::vector<platform::Vec2> LevelPoints(int count) {
    std::vector<platform::Vec2> points;
    if (count < 1) return points;
    // Length of the road from the top end at each step, in double precision
    // so that the spacing does not drift along the road.
    std::vector<double> length(kSteps + 1, 0.0);
    auto yAt = [](int i) { return kPathTop + kPathLength * static_cast<float>(i) / kSteps; };
    for (int i = 0; i < kSteps; ++i) {
        const double dx = PathX(yAt(i + 1)) - PathX(yAt(i));
        const double dy = yAt(i + 1) - yAt(i);
        length[i + 1] = length[i] + std::sqrt(dx * dx + dy * dy);
    }
    const double total = length.back();
    points.reserve(static_cast<std::size_t>(count));
    int step = 0;
    for (int n = 0; n < count; ++n) {
        const double want = count == 1 ? 0.0 : total * n / (count - 1);
        while (step < kSteps - 1 && length[step + 1] < want) ++step;
        const double span = length[step + 1] - length[step];
        const double f = span > 0 ? std::clamp((want - length[step]) / span, 0.0, 1.0) : 0.0;
        const float y = static_cast<float>(yAt(step) + f * (yAt(step + 1) - yAt(step)));
        points.push_back({PathX(y), y});
    }
    return points;
}

namespace {

/// Distance from a point to the nearest point of a card centred at `c` (0 inside).
float DistanceToCard(platform::Vec2 p, platform::Vec2 c) {
    const float dx = std::max(std::fabs(p.x - c.x) - kCardSize.x / 2, 0.0f);
    const float dy = std::max(std::fabs(p.y - c.y) - kCardSize.y / 2, 0.0f);
    return std::sqrt(dx * dx + dy * dy);
}

/// How strictly a card's place is chosen (see CardCentres).
enum class Rules { All, NotNearest, PlatesOnly };

bool Fits(platform::Vec2 c, std::size_t own, const std::vector<platform::Vec2>& points,
          const std::vector<platform::Vec2>& placed, Rules rules) {
    const float hw = kCardSize.x / 2, hh = kCardSize.y / 2;
    if (c.x - hw < kEdgeMargin || c.x + hw > kContentWidth - kEdgeMargin) return false;
    if (c.y - hh < kTopMargin || c.y + hh > kContentHeight - kEdgeMargin) return false;
    const float ownDistance = DistanceToCard(points[own], c);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float d = DistanceToCard(points[i], c);
        if (d < kNodeSize / 2 + kCardGap) return false;
        if (rules == Rules::All && i != own && d <= ownDistance) return false;
    }
    if (rules == Rules::PlatesOnly) return true;
    for (platform::Vec2 q : placed)
        if (std::fabs(q.x - c.x) < kCardSize.x + kCardGap && std::fabs(q.y - c.y) < kCardSize.y + kCardGap)
            return false;
    // The road is a function of y: only its stretch level with the card matters.
    const float from = std::max(kPathTop, c.y - hh - kRoadHalfWidth);
    const float to = std::min(kPathBottom, c.y + hh + kRoadHalfWidth);
    for (float y = from; y <= to; y += 1)
        if (DistanceToCard({PathX(y), y}, c) < kRoadHalfWidth) return false;
    return true;
}

}  // namespace

std::vector<platform::Vec2> CardCentres(const std::vector<platform::Vec2>& points) {
    constexpr int kDirections = 72;
    constexpr float kMostGap = 40;  // beyond this a card no longer reads as its plate's
    std::vector<platform::Vec2> placed;
    placed.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const platform::Vec2 p = points[i];
        std::optional<platform::Vec2> found;
        // The smallest gap to its own plate first; at each gap every
        // direction (right first, then round), the card pushed out along it
        // until it keeps exactly that gap.
        for (Rules rules : {Rules::All, Rules::NotNearest, Rules::PlatesOnly}) {
            for (float gap = kCardGap; gap <= kMostGap && !found; gap += 2) {
                for (int a = 0; a < kDirections && !found; ++a) {
                    const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(a) / kDirections;
                    const platform::Vec2 u{std::cos(angle), std::sin(angle)};
                    float lo = 0, hi = kCardSize.x + kCardSize.y + kNodeSize + gap;
                    for (int step = 0; step < 20; ++step) {
                        const float mid = (lo + hi) / 2;
                        (DistanceToCard(p, p + u * mid) < kNodeSize / 2 + gap ? lo : hi) = mid;
                    }
                    const platform::Vec2 c = p + u * hi;
                    if (Fits(c, i, points, placed, rules)) found = c;
                }
            }
            if (found) break;
        }
        placed.push_back(found.value_or(p + platform::Vec2{kNodeSize, 0}));
    }
    return placed;
}

}  // namespace map_layout
