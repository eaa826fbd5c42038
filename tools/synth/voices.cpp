// Instruments of the synthesised effects: each renders one note into a mono buffer.
#include "voices.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr double kSampleTime = 1.0 / kSampleRate;

// Pitch and filter modulation is recomputed every this many samples; far below
// anything audible and it keeps pow/tan out of the per-sample loop.
constexpr int kControlPeriod = 16;

Voice MakeVoice(float seconds) {
    return Voice(static_cast<std::size_t>(std::max<std::int64_t>(SecondsToFrames(seconds), 1)), 0.0f);
}

}  // namespace

// Product of a short rise, an exponential fall and a factor that reaches zero at `seconds`;
// without that factor the level would still be about 0.007 there and end in a step. Halfway, the
// last two give 0.082 * 0.9375, about 0.077. A length of zero returns before the division.
float PercussiveLevel(float t, float seconds) {
    if (t < 0.0f || t >= seconds) {
        return 0.0f;
    }
    const float x = t / seconds;
    const float x2 = x * x;
    return RaisedCosineRise(t, 0.001f) * std::exp(-5.0f * x) * (1.0f - x2 * x2);
}

// ---------------------------------------------------------------------------
// FM

Voice RenderFm(const FmPatch& patch, double hz, float gate, float velocity) {
    Voice out = MakeVoice(patch.amp.Length(gate));
    // Softer notes are duller: with velocityToIndex 0.5 and velocity 0.6 the index is scaled by
    // 0.8, while full velocity leaves it as is.
    const float brightness = 1.0f - patch.velocityToIndex * (1.0f - velocity);
    // Phases run in cycles while the index is in radians, so an index of 1 shifts the carrier by
    // up to about 0.16 cycle.
    const double radiansToCycles = 1.0 / (2.0 * kPi);

    // Exponential index envelopes, stepped by multiplication rather than exp().
    const double indexFall = std::exp(-kSampleTime / std::max(patch.indexDecay, 1e-4f));
    // Only the part above the floor decays. For indexStart 4, indexEnd 1 and brightness 0.8 the
    // index begins at 0.8 + 2.4 = 3.2 and is near 1.68 after indexDecay seconds.
    double indexSpan = (patch.indexStart - patch.indexEnd) * brightness;
    const double indexFloor = patch.indexEnd * brightness;

    double carrier = 0.0, modulator = 0.0;
    const double carrierStep = hz * kSampleTime;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i * kSampleTime);
        const double index = indexFloor + indexSpan;
        const double sample = Sine(carrier + index * Sine(modulator) * radiansToCycles);
        out[i] = static_cast<float>(sample) * patch.amp.Level(t, gate) * velocity;

        carrier += carrierStep;
        modulator += carrierStep * patch.ratio;
        indexSpan *= indexFall;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Analog

Voice RenderAnalog(const AnalogPatch& patch, double hz, float gate, float velocity, std::uint64_t seed) {
    Voice out = MakeVoice(patch.amp.Length(gate));
    const float length = static_cast<float>(out.size() * kSampleTime);
    Rng rng(seed);

    // The upper bound matches the size of the two arrays below; the lower one keeps at least one
    // voice sounding.
    const int unison = std::clamp(patch.unison, 1, 4);
    double phases[4] = {};
    double spread[4] = {1.0, 1.0, 1.0, 1.0};
    for (int u = 0; u < unison; ++u) {
        phases[u] = rng.Unit();
        if (unison > 1) {
            // detuneCents is the full width between the outer voices: three voices at 12 cents sit
            // at -6, 0 and +6. A single voice skips this, as the divisor would be zero.
            const double cents = patch.detuneCents * (static_cast<double>(u) / (unison - 1) - 0.5);
            spread[u] = std::pow(2.0, cents / 1200.0);
        }
    }
    // Voices with unrelated phases add in power, not amplitude, so the sum is divided by the
    // square root of their number: four voices are scaled by 0.5.
    const float unisonGain = 1.0f / std::sqrt(static_cast<float>(unison));

    // The cutoff is given for C4 and follows the note by `keyTrack`.
    const float baseCutoff = patch.cutoffHz * static_cast<float>(std::pow(hz / 261.63, patch.keyTrack));
    Svf filter;
    double freq = hz;

    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i * kSampleTime);
        // True at sample 0, so pitch and cutoff are set before the filter first runs; both then
        // hold for the rest of the period.
        if (i % kControlPeriod == 0) {
            double cents = 0.0;
            if (patch.glideSemitones != 0.0f) {
                // The offset starts at glideSemitones and dies away: from -2 the note begins 200
                // cents low and is about 74 low after glideSeconds.
                cents += 100.0 * patch.glideSemitones * std::exp(-t / std::max(patch.glideSeconds, 1e-3f));
            }
            if (patch.vibratoCents > 0.0f) {
                const float depth = std::min(1.0f, t / std::max(patch.vibratoDelay, 1e-3f));
                cents += patch.vibratoCents * depth * Sine(patch.vibratoHz * t);
            }
            if (patch.bendCents != 0.0f && t > patch.bendDelay) {
                // Runs from 0 to 1 over the time left after the delay. Squaring it puts most of
                // the bend at the end: halfway, a bend of -200 cents has reached -50.
                const float x = (t - patch.bendDelay) / std::max(length - patch.bendDelay, 1e-3f);
                cents += patch.bendCents * x * x;
            }
            freq = hz * std::pow(2.0, cents / 1200.0);
            const float opening = patch.envOctaves * patch.filterEnv.Level(t, gate) * (0.5f + 0.5f * velocity);
            filter.Set(baseCutoff * std::exp2(opening), patch.q);
        }

        float osc = 0.0f;
        for (int u = 0; u < unison; ++u) {
            const double dt = freq * spread[u] * kSampleTime;
            double& phase = phases[u];
            phase += dt;
            if (phase >= 1.0) {
                phase -= 1.0;
            }
            float s = 0.0f;
            if (patch.saw != 0.0f) {
                s += patch.saw * SawBlep(phase, dt);
            }
            if (patch.square != 0.0f) {
                s += patch.square * SquareBlep(phase, dt);
            }
            if (patch.triangle != 0.0f) {
                s += patch.triangle * Triangle(phase);
            }
            if (patch.sine != 0.0f) {
                s += patch.sine * Sine(phase);
            }
            osc += s;
        }
        osc *= unisonGain;
        out[i] = filter.Process(osc).low * patch.amp.Level(t, gate) * velocity;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Drums

Voice RenderKick(float velocity, float seconds, float startHz, float endHz) {
    Voice out = MakeVoice(seconds);
    double phase = 0.0;
    Rng rng(0x4B1C);
    OnePole beater;
    beater.Set(3000.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i * kSampleTime);
        const double hz = endHz + (startHz - endHz) * std::exp(-t / 0.03f);
        // Summed sample by sample because the pitch is falling; going from 150 to 50 Hz, it is
        // near 87 Hz after 0.03 s.
        phase += hz * kSampleTime;
        const float body = Sine(phase) * PercussiveLevel(t, seconds);
        const float click = beater.LowPass(rng.Bipolar()) * PercussiveLevel(t, 0.006f);
        out[i] = (body + 0.3f * click) * velocity;
    }
    return out;
}

// Two layers: a tone falling from 205 towards 165 Hz that is gone by half the length, and filtered
// noise lasting all of it. The caller's seed picks the noise, so the same seed repeats the same
// hit.
Voice RenderSnare(float velocity, float seconds, std::uint64_t seed) {
    Voice out = MakeVoice(seconds);
    Rng rng(seed);
    Svf band;
    band.Set(2600.0f, 0.8f);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i * kSampleTime);
        phase += (165.0 + 40.0 * std::exp(-t / 0.02f)) * kSampleTime;
        const float tone = 0.5f * Sine(phase) * PercussiveLevel(t, 0.5f * seconds);
        const auto noise = band.Process(rng.Bipolar());
        const float rattle = (noise.band + 0.3f * noise.high) * PercussiveLevel(t, seconds);
        out[i] = (tone + rattle) * velocity;
    }
    return out;
}

Voice RenderHat(float velocity, float seconds, std::uint64_t seed) {
    Voice out = MakeVoice(seconds);
    Rng rng(seed);
    Svf high;
    high.Set(7500.0f, 0.7f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i * kSampleTime);
        // Noise with its lows filtered out and no tonal layer; `seconds` alone sets how long it
        // rings.
        out[i] = high.Process(rng.Bipolar()).high * PercussiveLevel(t, seconds) * velocity;
    }
    return out;
}

}  // namespace synth
