// The one seedable source of random numbers of a run.
#pragma once

#include <cstdint>
#include <random>

namespace platform {

/// Random whole numbers from one seeded generator, so that a seed and a
/// script replay a run exactly.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }

    /// A whole number from `min` up to, not including, `max`, uniformly.
    /// An empty or reversed range (max <= min) draws nothing and gives `min`.
    int Range(int min, int max) {
        if (max <= min) return min;
        auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
        return static_cast<int>(min + static_cast<std::int64_t>(engine_() % span));
    }
    /// A float from `min` toward `max` (either may be the larger), uniformly;
    /// drawn from 24 random bits, so that every standard library agrees.
    float Range(float min, float max) {
        float u = static_cast<float>(engine_() >> 40) * 0x1p-24f;  // 0 to 1, 1 excluded
        return min + (max - min) * u;
    }

private:
    // mt19937_64 % span has a negligible bias for spans this small, and keeps
    // draws identical across standard libraries (distributions differ).
    std::mt19937_64 engine_;
};

}  // namespace platform
