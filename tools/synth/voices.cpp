// Instruments of the sound synthesiser: each renders one note into a mono buffer.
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

// Smooth (smoothstep) fall to exactly zero at the end of a buffer, over its last `seconds`.
void FadeTail(Voice& voice, float seconds) {
    const auto fade = std::min<std::size_t>(voice.size(), static_cast<std::size_t>(SecondsToFrames(seconds)));
    for (std::size_t i = 0; i < fade; ++i) {
        const float x = static_cast<float>(i + 1) / static_cast<float>(fade);  // 1 at the last sample
        const float fall = 1.0f - x;
        voice[voice.size() - fade + i] *= fall * fall * (1.0f + 2.0f * x);  // smoothstep down
    }
}

}  // namespace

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
    const float brightness = 1.0f - patch.velocityToIndex * (1.0f - velocity);
    const double detune = std::pow(2.0, patch.detuneCents / 1200.0);
    const double radiansToCycles = 1.0 / (2.0 * kPi);

    // Exponential index envelopes, stepped by multiplication rather than exp().
    const double indexFall = std::exp(-kSampleTime / std::max(patch.indexDecay, 1e-4f));
    const double tineFall = std::exp(-kSampleTime / std::max(patch.tineDecay, 1e-4f));
    double indexSpan = (patch.indexStart - patch.indexEnd) * brightness;
    double tineIndex = patch.tineIndex * brightness;
    const double indexFloor = patch.indexEnd * brightness;

    double carrier = 0.0, modulator = 0.0, tine = 0.0;
    double carrier2 = 0.0, modulator2 = 0.0;
    const double carrierStep = hz * kSampleTime;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i * kSampleTime);
        const double index = indexFloor + indexSpan;
        const double tinePart = patch.tineRatio > 0.0f ? tineIndex * Sine(tine) : 0.0;
        double sample = Sine(carrier + (index * Sine(modulator) + tinePart) * radiansToCycles);
        if (patch.detuneCents > 0.0f) {
            sample = 0.5 * (sample + Sine(carrier2 + (index * Sine(modulator2) + tinePart) * radiansToCycles));
            carrier2 += carrierStep * detune;
            modulator2 += carrierStep * detune * patch.ratio;
        }
        out[i] = static_cast<float>(sample) * patch.amp.Level(t, gate) * velocity;

        carrier += carrierStep;
        modulator += carrierStep * patch.ratio;
        tine += carrierStep * patch.tineRatio;
        indexSpan *= indexFall;
        tineIndex *= tineFall;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Analog

Voice RenderAnalog(const AnalogPatch& patch, double hz, float gate, float velocity, std::uint64_t seed) {
    Voice out = MakeVoice(patch.amp.Length(gate));
    const float length = static_cast<float>(out.size() * kSampleTime);
    Rng rng(seed);

    const int unison = std::clamp(patch.unison, 1, 4);
    double phases[4] = {};
    double spread[4] = {1.0, 1.0, 1.0, 1.0};
    for (int u = 0; u < unison; ++u) {
        phases[u] = rng.Unit();
        if (unison > 1) {
            const double cents = patch.detuneCents * (static_cast<double>(u) / (unison - 1) - 0.5);
            spread[u] = std::pow(2.0, cents / 1200.0);
        }
    }
    const float unisonGain = 1.0f / std::sqrt(static_cast<float>(unison));
    double subPhase = 0.0;

    // The cutoff is given for C4 and follows the note by `keyTrack`.
    const float baseCutoff = patch.cutoffHz * static_cast<float>(std::pow(hz / 261.63, patch.keyTrack));
    Svf filter;
    Svf breathBand;
    double freq = hz;

    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i * kSampleTime);
        if (i % kControlPeriod == 0) {
            double cents = 0.0;
            if (patch.glideSemitones != 0.0f) {
                cents += 100.0 * patch.glideSemitones * std::exp(-t / std::max(patch.glideSeconds, 1e-3f));
            }
            if (patch.vibratoCents > 0.0f) {
                const float depth = std::min(1.0f, t / std::max(patch.vibratoDelay, 1e-3f));
                cents += patch.vibratoCents * depth * Sine(patch.vibratoHz * t);
            }
            if (patch.bendCents != 0.0f && t > patch.bendDelay) {
                const float x = (t - patch.bendDelay) / std::max(length - patch.bendDelay, 1e-3f);
                cents += patch.bendCents * x * x;
            }
            freq = hz * std::pow(2.0, cents / 1200.0);
            const float opening = patch.envOctaves * patch.filterEnv.Level(t, gate) * (0.5f + 0.5f * velocity);
            filter.Set(baseCutoff * std::exp2(opening), patch.q);
            breathBand.Set(static_cast<float>(freq) * 2.0f, 1.5f);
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
        if (patch.subSine != 0.0f) {
            subPhase += 0.5 * freq * kSampleTime;
            osc += patch.subSine * Sine(subPhase);
        }
        if (patch.breath != 0.0f) {
            osc += patch.breath * breathBand.Process(rng.Bipolar()).band;
        }
        out[i] = filter.Process(osc).low * patch.amp.Level(t, gate) * velocity;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Pluck

Voice RenderPluck(const PluckPatch& patch, double hz, float gate, float velocity, std::uint64_t seed) {
    Voice out = MakeVoice(gate + patch.release);

    // The loop holds `period` samples of delay in total: the whole-sample line,
    // the averaging filter (which delays by `blend`) and an all-pass for the rest.
    const double period = kSampleRate / hz;
    const double blend = 0.05 + 0.45 * std::clamp(patch.damping, 0.0f, 1.0f);
    const int lineLength = std::max(2, static_cast<int>(std::floor(period - blend - 0.1)));
    const double frac = period - blend - lineLength;
    const double allpass = (1.0 - frac) / (1.0 + frac);
    const double loopGain = std::pow(10.0, -3.0 * period / (patch.decaySeconds * kSampleRate));

    // Pick noise: low-passed by brightness (softer notes are duller), without DC,
    // which the loop would otherwise keep ringing as an offset.
    std::vector<double> line(static_cast<std::size_t>(lineLength));
    Rng rng(seed);
    OnePole pick;
    pick.Set(400.0f * std::exp2(5.0f * patch.brightness * (0.6f + 0.4f * velocity)));
    double mean = 0.0;
    for (double& v : line) {
        v = pick.LowPass(rng.Bipolar());
        mean += v;
    }
    mean /= lineLength;
    double peak = 1e-9;
    for (double& v : line) {
        v -= mean;
        peak = std::max(peak, std::abs(v));
    }
    for (double& v : line) {
        v *= velocity / peak;
    }

    double previous = 0.0, apIn = 0.0, apOut = 0.0;
    std::size_t index = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double x = line[index];
        const double averaged = (1.0 - blend) * x + blend * previous;
        previous = x;
        const double tuned = allpass * averaged + apIn - allpass * apOut;
        apIn = averaged;
        apOut = tuned;
        line[index] = loopGain * tuned;
        index = index + 1 == line.size() ? 0 : index + 1;

        const float t = static_cast<float>(i * kSampleTime);
        float level = RaisedCosineRise(t, 0.001f);
        if (t > gate) {
            const float fall = 1.0f - std::min(1.0f, (t - gate) / patch.release);
            level *= fall * fall * fall;
        }
        out[i] = static_cast<float>(x) * level;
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
        phase += hz * kSampleTime;
        const float body = Sine(phase) * PercussiveLevel(t, seconds);
        const float click = beater.LowPass(rng.Bipolar()) * PercussiveLevel(t, 0.006f);
        out[i] = (body + 0.3f * click) * velocity;
    }
    return out;
}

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

Voice RenderClap(float velocity, std::uint64_t seed) {
    Voice out = MakeVoice(0.2f);
    Rng rng(seed);
    Svf band;
    band.Set(1300.0f, 1.4f);
    constexpr float kBursts[] = {0.0f, 0.011f, 0.022f};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i * kSampleTime);
        float level = 0.0f;
        for (float start : kBursts) {
            const float u = t - start;
            if (u >= 0.0f) {
                level = std::max(level, RaisedCosineRise(u, 0.0005f) * std::exp(-u / 0.004f));
            }
        }
        level = std::max(level, 0.6f * PercussiveLevel(t - kBursts[2], 0.17f));
        out[i] = 2.0f * band.Process(rng.Bipolar()).band * level * velocity;
    }
    FadeTail(out, 0.01f);
    return out;
}

Voice RenderHat(float velocity, float seconds, std::uint64_t seed) {
    Voice out = MakeVoice(seconds);
    Rng rng(seed);
    Svf high;
    high.Set(7500.0f, 0.7f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i * kSampleTime);
        out[i] = high.Process(rng.Bipolar()).high * PercussiveLevel(t, seconds) * velocity;
    }
    return out;
}

Voice RenderShaker(float velocity, std::uint64_t seed) {
    constexpr float kLength = 0.09f;
    Voice out = MakeVoice(kLength);
    Rng rng(seed);
    Svf band;
    band.Set(6500.0f, 1.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i * kSampleTime);
        const float level = RaisedCosineRise(t, 0.012f) * std::exp(-std::max(0.0f, t - 0.012f) / 0.02f);
        const auto noise = band.Process(rng.Bipolar());
        out[i] = (noise.band + 0.5f * noise.high) * level * velocity;
    }
    FadeTail(out, 0.02f);
    return out;
}

Voice RenderRim(float velocity) {
    constexpr float kLength = 0.05f;
    Voice out = MakeVoice(kLength);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i * kSampleTime);
        phase += 1.0 / kSampleRate;
        const float knock = 0.6f * Triangle(std::fmod(phase * 1750.0, 1.0)) * std::exp(-t / 0.005f) +
                            0.5f * Sine(phase * 480.0) * std::exp(-t / 0.012f);
        out[i] = knock * RaisedCosineRise(t, 0.0005f) * velocity;
    }
    FadeTail(out, 0.015f);
    return out;
}

}  // namespace synth
