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
    /// A float from `min` to `max`, both included.
    float Range(float min, float max) {
        std::uniform_real_distribution<float> d(min, max);
        return d(engine_);
    }

private:
    // mt19937_64 % span has a negligible bias for spans this small, and keeps
    // draws identical across standard libraries (distributions differ).
    std::mt19937_64 engine_;
};

}  // namespace platform
