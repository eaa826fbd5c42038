// Signal building blocks of the sound synthesiser: random source, oscillators, envelopes, filters.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace synth {

/// Sample rate of every clip the synthesiser makes, in frames per second.
inline constexpr int kSampleRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

/// Frequency in Hz of a MIDI key (69 = A4 = 440 Hz), with an optional offset in cents.
double KeyToHz(double key, double cents = 0.0);

/// Seconds to a whole number of frames (rounded to nearest).
std::int64_t SecondsToFrames(double seconds);

/// Small deterministic random source (xorshift64*). Every voice that needs noise
/// gets its own seeded instance so a clip renders to the same bytes on every run.
class Rng {
public:
    explicit Rng(std::uint64_t seed);
    /// Next raw 32-bit value.
    std::uint32_t Next();
    /// Uniform in [-1, 1).
    float Bipolar();
    /// Uniform in [0, 1).
    float Unit();

private:
    std::uint64_t state_;
};

namespace detail {
inline constexpr int kSineTableSize = 4096;
/// One full cycle of sine plus a guard entry, built on first use.
const std::array<float, kSineTableSize + 1>& SineTable();
/// Correction that turns a naive step of height 2 into a band-limited one.
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
}  // namespace detail

/// Sine of a phase given in cycles (any real value), from a table with linear
/// interpolation: far cheaper than std::sin and accurate to about -130 dB.
inline float Sine(double phaseCycles) {
    static const auto& table = detail::SineTable();
    // Truncation plus a fix-up for negative phases is much cheaper than std::floor.
    double wrapped = phaseCycles - static_cast<double>(static_cast<std::int64_t>(phaseCycles));
    if (wrapped < 0.0) {
        wrapped += 1.0;
    }
    const double position = wrapped * detail::kSineTableSize;
    int index = static_cast<int>(position);
    index = index < detail::kSineTableSize ? index : detail::kSineTableSize - 1;
    const float frac = static_cast<float>(position - index);
    const float a = table[static_cast<std::size_t>(index)];
    const float b = table[static_cast<std::size_t>(index) + 1];
    return a + (b - a) * frac;
}

/// Band-limited sawtooth (-1..1) for a phase in [0, 1) advancing `dt` cycles per
/// sample; the polyBLEP correction removes most of the aliasing of a naive ramp.
inline float SawBlep(double phase, double dt) {
    return static_cast<float>(2.0 * phase - 1.0 - detail::PolyBlep(phase, dt));
}

/// Band-limited square (-1..1), same phase convention as SawBlep.
inline float SquareBlep(double phase, double dt) {
    double value = phase < 0.5 ? 1.0 : -1.0;
    value += detail::PolyBlep(phase, dt);
    const double shifted = phase < 0.5 ? phase + 0.5 : phase - 0.5;
    value -= detail::PolyBlep(shifted, dt);
    return static_cast<float>(value);
}

/// Triangle (-1..1) for a phase in [0, 1). Its harmonics fall fast enough that
/// the naive shape is clean in the ranges the scores use.
inline float Triangle(double phase) { return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase); }

/// Raised-cosine rise from 0 at t <= 0 to 1 at t >= `seconds`: a click-free onset.
float RaisedCosineRise(float t, float seconds);

/// Attack / decay / sustain / release envelope. Times in seconds, sustain is a
/// level 0..1. The attack is a rounded rise, the decay an exponential approach to
/// the sustain level with `decay` as its time constant, and the release a cubic
/// fall that reaches exactly zero after `release` seconds, so a voice never ends
/// on a step.
struct Adsr {
    float attack = 0.005f;
    float decay = 0.2f;
    float sustain = 0.7f;
    float release = 0.1f;

    /// Level 0..1 at `t` seconds after note-on for a note held `gate` seconds.
    float Level(float t, float gate) const;
    /// Seconds from note-on until the envelope is silent for good.
    float Length(float gate) const { return gate + release; }
};

/// State-variable filter (trapezoidal integration), stable under fast cutoff
/// sweeps. One call gives low-, band- and high-pass outputs together.
class Svf {
public:
    struct Out {
        float low;
        float band;
        float high;
    };
    /// Cutoff in Hz (clamped below Nyquist), resonance as Q (0.5 = no peak).
    void Set(float cutoffHz, float q);
    Out Process(float x) {
        const float v3 = x - ic2_;
        const float v1 = a1_ * ic1_ + a2_ * v3;
        const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        return {v2, v1, x - k_ * v1 - v2};
    }
    void Reset() { ic1_ = ic2_ = 0.0f; }

private:
    float a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f, k_ = 2.0f;
    float ic1_ = 0.0f, ic2_ = 0.0f;
};

/// One-pole low-pass; HighPass() gives the complementary high-pass of the same input.
class OnePole {
public:
    void Set(float cutoffHz);
    float LowPass(float x) {
        z_ += coef_ * (x - z_);
        return z_;
    }
    float HighPass(float x) { return x - LowPass(x); }

private:
    float coef_ = 1.0f;
    float z_ = 0.0f;
};

}  // namespace synth
