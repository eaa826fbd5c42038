// The world map's road and the level buttons spaced along it.
#include "menu/map_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace map_layout {

namespace {

constexpr float kSwings = 4.5f;
constexpr float kAmplitude = 150;
constexpr float kPathLength = kPathBottom - kPathTop;
constexpr float kWave = 2 * std::numbers::pi_v<float> * kSwings / kPathLength;  // radians per pixel
constexpr int kSteps = 4480;  // integration steps along the road (half a pixel each)

float Phase(float y) { return kWave * (y - kPathTop); }
float Slope(float y) { return kAmplitude * kWave * std::cos(Phase(y)); }        // dx/dy
float Curvature(float y) { return -kAmplitude * kWave * kWave * std::sin(Phase(y)); }  // d²x/dy²

}  // namespace

float PathX(float y) { return 240.0f + kAmplitude * std::sin(Phase(y)); }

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

platform::Vec2 CardCentre(platform::Vec2 point) {
    const float slope = Slope(point.y);
    const float norm = std::sqrt(1 + slope * slope);
    // A normal of the road; turned to the outer side of the bend, where the
    // neighbours' cards spread apart instead of crowding together.
    platform::Vec2 n{1 / norm, -slope / norm};
    if (Curvature(point.y) > 0) n = n * -1.0f;
    float y = point.y + kCardDistance * n.y;
    if (y - kCardSize.y / 2 < kEdgeMargin || y + kCardSize.y / 2 > kContentHeight - kEdgeMargin) n = n * -1.0f;
    platform::Vec2 centre = point + n * kCardDistance;
    centre.x = std::clamp(centre.x, kCardSize.x / 2 + kEdgeMargin, kContentWidth - kCardSize.x / 2 - kEdgeMargin);
    return centre;
}

}  // namespace map_layout
