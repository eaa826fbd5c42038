// Signal building blocks of the sound synthesiser: random source, oscillators, envelopes, filters.
#include "dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace synth {

// Turns musical and time units into Hz and frames, and supplies the noise, sine table, envelopes
// and filter coefficients for sound generation. Filter Set calls only derive coefficients from a
// cutoff and leave the running signal state alone, so a cutoff can change mid-sound. Random draws
// advance their generator's state, so their order decides the output.
double KeyToHz(double key, double cents) { return 440.0 * std::pow(2.0, (key - 69.0 + cents / 100.0) / 12.0); }

std::int64_t SecondsToFrames(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * kSampleRate)); }

// ---------------------------------------------------------------------------
// Rng

Rng::Rng(std::uint64_t seed)
    // A zero state would stay zero forever; mix the seed so nearby seeds differ.
    : state_(((seed ^ 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull) | 1ull) {}

// The three shifts advance the state; the multiplication only scrambles the returned value, whose
// upper 32 bits are used.
std::uint32_t Rng::Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

// Keeps 24 bits, which a float holds exactly, so the largest result is 16777215/16777216 and
// rounding cannot reach 1.
float Rng::Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

float Rng::Bipolar() { return Unit() * 2.0f - 1.0f; }

// ---------------------------------------------------------------------------
// Oscillators

namespace detail {

const std::array<float, kSineTableSize + 1>& SineTable() {
    static const std::array<float, kSineTableSize + 1> table = [] {
        std::array<float, kSineTableSize + 1> values{};
        for (int i = 0; i <= kSineTableSize; ++i) {
            values[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * kPi * i / kSineTableSize));
        }
        return values;
    }();
    return table;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Envelope

float RaisedCosineRise(float t, float seconds) {
    // Tested first, so a rise of zero length returns before the division.
    if (t >= seconds) {
        return 1.0f;
    }
    if (t <= 0.0f) {
        return 0.0f;
    }
    return 0.5f - 0.5f * std::cos(static_cast<float>(kPi) * t / seconds);
}

float Adsr::Level(float t, float gate) const {
    if (t < 0.0f) {
        return 0.0f;
    }
    const auto held = [this](float time) {
        if (time < attack) {
            // Raised-cosine rise: no corner at note-on, even for a 1 ms attack.
            return 0.5f - 0.5f * std::cos(static_cast<float>(kPi) * time / attack);
        }
        if (decay <= 0.0f) {
            return sustain;
        }
        return sustain + (1.0f - sustain) * std::exp(-(time - attack) / decay);
    };
    if (t < gate) {
        return held(t);
    }
    // A floor of 1 ms prevents division by zero.
    const float r = std::max(release, 0.001f);
    const float x = (t - gate) / r;
    if (x >= 1.0f) {
        return 0.0f;
    }
    const float fall = 1.0f - x;
    // Falls from the level reached at the gate, so a note released mid-attack does not jump.
    // Halfway through the release, 0.5 cubed leaves an eighth.
    return held(gate) * fall * fall * fall;
}

// ---------------------------------------------------------------------------
// Filters

void Svf::Set(float cutoffHz, float q) {
    // The tangent grows without bound towards half the sample rate; the clamp stops at 19845 Hz.
    const float limited = std::clamp(cutoffHz, 10.0f, 0.45f * kSampleRate);
    const float g = static_cast<float>(std::tan(kPi * limited / kSampleRate));
    k_ = 1.0f / std::max(q, 0.1f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

void OnePole::Set(float cutoffHz) {
    const double limited = std::clamp(static_cast<double>(cutoffHz), 1.0, 0.45 * kSampleRate);
    coef_ = static_cast<float>(1.0 - std::exp(-2.0 * kPi * limited / kSampleRate));
}

}  // namespace synth
