// The game's eleven sound clips: the four music loops (music.cpp) and seven effects, synthesised here.
//
// [SECTION] Clip table
// [SECTION] Effect helpers
// [SECTION] Effects: click, eat, combo, clear, sevent, win, fail
#include "scores.h"

#include "music.h"
#include "notation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace synth {

namespace {

constexpr float kEffectPeakDbfs = -3.0f;
constexpr float kMusicPeakDbfs = -9.0f;
// The music's average level: under the effects, and alike from track to track.
constexpr Loudness kMusicRms{-27.0f, -21.0f};
constexpr Loudness kNoRms{-200.0f, 0.0f};

/// A piece rendered by the SoundFont's instruments and brought to the music level.
Track Music(const SoundFontRenderer& renderer, const Arrangement& arrangement) {
    Track track = renderer.RenderLoop(arrangement);
    track.NormalisePeak(kMusicPeakDbfs);
    return track;
}

// ===========================================================================
// [SECTION] Clip table
// ===========================================================================

constexpr std::array<ClipTarget, kClipCount> kTargets = {{
    {"mainmenu_morning", ClipKind::Loop, 90.0, 120.0, FramesPerBeat(kMenuMorningBpm), kMusicPeakDbfs, kMusicRms},
    {"mainmenu_night", ClipKind::Loop, 90.0, 120.0, FramesPerBeat(kMenuNightBpm), kMusicPeakDbfs, kMusicRms},
    {"background_morning", ClipKind::Loop, 90.0, 120.0, FramesPerBeat(kBoardMorningBpm), kMusicPeakDbfs, kMusicRms},
    {"background_night", ClipKind::Loop, 90.0, 120.0, FramesPerBeat(kBoardNightBpm), kMusicPeakDbfs, kMusicRms},
    {"click", ClipKind::Effect, 0.03, 0.06, 0, kEffectPeakDbfs, kNoRms},
    {"eat", ClipKind::Effect, 0.10, 0.20, 0, kEffectPeakDbfs, kNoRms},
    {"combo", ClipKind::Effect, 0.40, 0.65, 0, kEffectPeakDbfs, kNoRms},
    {"clear", ClipKind::Effect, 0.55, 0.90, 0, kEffectPeakDbfs, kNoRms},
    {"sevent", ClipKind::Effect, 0.80, 1.30, 0, kEffectPeakDbfs, kNoRms},
    {"win", ClipKind::Effect, 1.60, 2.60, 0, kEffectPeakDbfs, kNoRms},
    {"fail", ClipKind::Effect, 1.20, 1.90, 0, kEffectPeakDbfs, kNoRms},
}};

// ===========================================================================
// [SECTION] Effect helpers
// ===========================================================================

// Warm unison pad with a slow attack and a filter that blooms with the chord.
AnalogPatch WarmPad(float cutoffHz) {
    return AnalogPatch{.saw = 0.7f,
                       .triangle = 0.6f,
                       .unison = 3,
                       .detuneCents = 14.0f,
                       .cutoffHz = cutoffHz,
                       .keyTrack = 0.3f,
                       .envOctaves = 0.8f,
                       .q = 0.6f,
                       .filterEnv = Adsr{1.2f, 1.5f, 0.4f, 1.5f},
                       .amp = Adsr{0.8f, 1.2f, 0.8f, 1.6f}};
}

// Sine bass with a little triangle edge so it carries on small speakers.
AnalogPatch SoftBass(float cutoffHz, float attack) {
    return AnalogPatch{.saw = 0.0f,
                       .triangle = 0.45f,
                       .sine = 1.0f,
                       .cutoffHz = cutoffHz,
                       .keyTrack = 0.2f,
                       .envOctaves = 1.0f,
                       .filterEnv = Adsr{0.005f, 0.15f, 0.0f, 0.1f},
                       .amp = Adsr{attack, 0.6f, 0.7f, 0.12f}};
}

/// A one-shot clip of fixed length, mixed through one Mixer.
// --- mainmenu_morning: 100 bpm, G major, 8 bars. Bright and friendly: electric
// piano on a 3+3+2 push, bouncing bass, a mallet tune, a glockenspiel double in
class OneShot {
public:
    OneShot(double seconds, const MixSettings& mix) : mixer_(SecondsToFrames(seconds), mix) {}

    void Add(double atSeconds, const Voice& voice, const Send& send) {
        mixer_.Add(SecondsToFrames(atSeconds), voice, send);
    }

    /// Mixes down, fades the edges (the reverb tail is cut at the clip's end) and
    /// brings the clip to the effect level.
    Track Finish(float fadeOutSeconds) {
        Track track = mixer_.Mixdown();
        track.FadeIn(0.0003f);
        track.FadeOut(fadeOutSeconds);
        track.NormalisePeak(kEffectPeakDbfs);
        return track;
    }

private:
    Mixer mixer_;
};

/// A small room for the effects, no echo unless asked for.
MixSettings EffectMix(float reverbSeconds) {
    MixSettings mix;
    mix.reverb = ReverbSettings{.decaySeconds = reverbSeconds, .preDelay = 0.008f, .dampingHz = 6000.0f, .size = 0.7f};
    mix.lowPassHz = 16000.0f;
    return mix;
}

/// A bubble: a sine whose pitch jumps from `startHz` to `endHz` in `sweepSeconds`
/// (fast at first), with a touch of second harmonic, fading with time constant `decay`.
Voice Bloop(float startHz, float endHz, float sweepSeconds, float decay, float seconds) {
    Voice out(static_cast<std::size_t>(SecondsToFrames(seconds)));
    double phase = 0.0;
    const float ratio = endHz / startHz;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float x = std::min(1.0f, t / sweepSeconds);
        const float curve = 1.0f - (1.0f - x) * (1.0f - x);
        phase += startHz * std::pow(ratio, curve) / kSampleRate;
        const float tail = 1.0f - static_cast<float>(i) / static_cast<float>(out.size());
        const float level = RaisedCosineRise(t, 0.002f) * std::exp(-t / decay) * tail;
        out[i] = (Sine(phase) + 0.2f * Sine(2.0 * phase)) * level;
    }
    return out;
}

/// A pitch drop for thumps: sine from `startHz` to `endHz` (time constant 30 ms).
Voice Thump(float startHz, float endHz, float decay, float seconds) {
    Voice out(static_cast<std::size_t>(SecondsToFrames(seconds)));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        phase += (endHz + (startHz - endHz) * std::exp(-t / 0.03f)) / kSampleRate;
        const float tail = 1.0f - static_cast<float>(i) / static_cast<float>(out.size());
        out[i] = Sine(phase) * RaisedCosineRise(t, 0.001f) * std::exp(-t / decay) * tail;
    }
    return out;
}

/// A burst of band-passed noise, `seconds` long with a percussive envelope.
Voice NoiseBurst(float centreHz, float q, float seconds, std::uint64_t seed) {
    Voice out(static_cast<std::size_t>(SecondsToFrames(seconds)));
    Rng rng(seed);
    Svf band;
    band.Set(centreHz, q);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        out[i] = band.Process(rng.Bipolar()).band * PercussiveLevel(t, seconds);
    }
    return out;
}

/// Bright bell: inharmonic FM (3.5:1) whose brightness fades faster than its body.
FmPatch Bell(float decay) {
    return FmPatch{.ratio = 3.5f,
                   .indexStart = 2.5f,
                   .indexEnd = 0.2f,
                   .indexDecay = 0.25f,
                   .velocityToIndex = 0.3f,
                   .amp = Adsr{0.001f, decay, 0.0f, 0.3f}};
}

/// Harmonic sparkle: 2:1 FM with a quick glint.
FmPatch Sparkle() {
    return FmPatch{.ratio = 2.0f,
                   .indexStart = 1.2f,
                   .indexEnd = 0.0f,
                   .indexDecay = 0.06f,
                   .amp = Adsr{0.001f, 0.12f, 0.0f, 0.08f}};
}

/// Fanfare brass: detuned saws through a filter that opens with each note.
AnalogPatch Brass() {
    return AnalogPatch{.saw = 0.8f,
                       .square = 0.2f,
                       .unison = 2,
                       .detuneCents = 8.0f,
                       .cutoffHz = 900.0f,
                       .keyTrack = 0.5f,
                       .envOctaves = 1.8f,
                       .q = 0.8f,
                       .filterEnv = Adsr{0.03f, 0.25f, 0.45f, 0.2f},
                       .amp = Adsr{0.02f, 0.3f, 0.85f, 0.12f},
                       .vibratoHz = 5.5f,
                       .vibratoCents = 10.0f,
                       .vibratoDelay = 0.3f,
                       .glideSemitones = -0.7f,
                       .glideSeconds = 0.03f};
}

// ===========================================================================
// [SECTION] Effects
// ===========================================================================

// --- click: 40 ms. A falling tick over a short woody body and a hiss transient.
Track Click() {
    constexpr double kSeconds = 0.04;
    OneShot shot(kSeconds, EffectMix(0.3f));
    Voice tick(static_cast<std::size_t>(SecondsToFrames(kSeconds)));
    Rng rng(0xC11C);
    Svf hiss;
    hiss.Set(3000.0f, 0.7f);
    double tone = 0.0, body = 0.0;
    for (std::size_t i = 0; i < tick.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        tone += (1300.0 + 900.0 * std::exp(-t / 0.004f)) / kSampleRate;
        body += 650.0 / kSampleRate;
        const float sample = 0.8f * Sine(tone) * std::exp(-t / 0.0055f) + 0.35f * Sine(body) * std::exp(-t / 0.009f) +
                             0.5f * hiss.Process(rng.Bipolar()).high * std::exp(-t / 0.0012f);
        tick[i] = sample * RaisedCosineRise(t, 0.0003f);
    }
    shot.Add(0.0, tick, Send{.gain = 1.0f, .reverb = 0.05f});
    return shot.Finish(0.008f);
}

// --- eat: 150 ms. A rising bubble and two smaller ones after it.
Track Eat() {
    constexpr double kSeconds = 0.15;
    OneShot shot(kSeconds, EffectMix(0.4f));
    shot.Add(0.0, Bloop(320.0f, 980.0f, 0.06f, 0.045f, 0.15f), Send{.gain = 1.0f, .reverb = 0.1f});
    shot.Add(0.035, Bloop(600.0f, 1500.0f, 0.04f, 0.025f, 0.1f), Send{.gain = 0.45f, .pan = 0.2f, .reverb = 0.1f});
    shot.Add(0.07, Bloop(900.0f, 2000.0f, 0.03f, 0.02f, 0.07f), Send{.gain = 0.2f, .pan = -0.2f, .reverb = 0.1f});
    shot.Add(0.0, NoiseBurst(1800.0f, 0.8f, 0.006f, 5), Send{.gain = 0.3f});
    return shot.Finish(0.02f);
}

// --- combo: 500 ms. A low thump and a big pop under a noise burst, then a
// sparkle climbing a C major arpeggio from left to right.
Track Combo() {
    constexpr double kSeconds = 0.5;
    OneShot shot(kSeconds, EffectMix(0.8f));
    shot.Add(0.0, Thump(170.0f, 55.0f, 0.07f, 0.3f), Send{.gain = 0.9f});
    shot.Add(0.0, Bloop(260.0f, 900.0f, 0.05f, 0.06f, 0.25f), Send{.gain = 0.6f, .reverb = 0.2f});
    shot.Add(0.0, NoiseBurst(1800.0f, 0.9f, 0.25f, 11), Send{.gain = 0.35f, .pan = -0.6f, .reverb = 0.2f});
    shot.Add(0.0, NoiseBurst(1800.0f, 0.9f, 0.25f, 12), Send{.gain = 0.35f, .pan = 0.6f, .reverb = 0.2f});
    shot.Add(0.05, RenderHat(1.0f, 0.3f, 13), Send{.gain = 0.1f, .reverb = 0.3f});
    const FmPatch sparkle = Sparkle();
    const char* notes[] = {"C6", "E6", "G6", "C7", "E7"};
    for (int i = 0; i < 5; ++i) {
        const float pan = -0.6f + 0.3f * static_cast<float>(i);
        const float velocity = 0.7f + 0.06f * static_cast<float>(i);
        shot.Add(0.05 * (i + 1), RenderFm(sparkle, KeyToHz(ParseKey(notes[i])), 0.1f, velocity),
                 Send{.gain = 0.35f, .pan = pan, .reverb = 0.35f});
    }
    return shot.Finish(0.06f);
}

// --- clear: 700 ms. A noise whoosh whose band climbs and whose image crosses
// from left to right, with a soft rising tone inside it.
Track Clear() {
    constexpr double kSeconds = 0.7;
    OneShot shot(kSeconds, EffectMix(1.0f));
    const auto frames = static_cast<std::size_t>(SecondsToFrames(kSeconds));
    Voice left(frames), right(frames), tone(frames);
    Rng rng(0xC1EA);
    Svf band;
    double phase = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(frames);
        if (i % 16 == 0) {
            // Up from 250 Hz to 5.5 kHz over the first 60 %, then easing back to 2.75 kHz.
            const float cutoff =
                x < 0.6f ? 250.0f * std::pow(22.0f, x / 0.6f) : 5500.0f * std::pow(0.5f, (x - 0.6f) / 0.4f);
            band.Set(cutoff, 1.8f);
        }
        const float swell = std::sin(static_cast<float>(kPi) * std::pow(x, 0.8f));
        const float noise = band.Process(rng.Bipolar()).band * swell * swell;
        const float angle = static_cast<float>(kPi) * 0.5f * (0.15f + 0.7f * x);  // image sweeps left to right
        left[i] = noise * std::cos(angle);
        right[i] = noise * std::sin(angle);
        phase += 400.0 * std::pow(4.0, std::min(1.0f, x / 0.7f)) / kSampleRate;
        tone[i] = Sine(phase) * swell * swell * swell;
    }
    shot.Add(0.0, left, Send{.gain = 1.2f, .pan = -1.0f, .reverb = 0.25f});
    shot.Add(0.0, right, Send{.gain = 1.2f, .pan = 1.0f, .reverb = 0.25f});
    shot.Add(0.0, tone, Send{.gain = 0.12f, .reverb = 0.25f});
    return shot.Finish(0.08f);
}

// --- sevent: 1 s. A bright chime: bells on E major climbing to the octave over a
// soft sine glow.
Track Seven() {
    constexpr double kSeconds = 1.0;
    MixSettings mix = EffectMix(1.5f);
    mix.echo = EchoSettings{.seconds = 0.16f, .feedback = 0.25f, .toneHz = 5000.0f};
    OneShot shot(kSeconds, mix);
    const FmPatch bell = Bell(0.45f);
    const char* notes[] = {"E6", "G#6", "B6", "E7"};
    for (int i = 0; i < 4; ++i) {
        const float pan = -0.4f + 0.27f * static_cast<float>(i);
        shot.Add(0.06 * i, RenderFm(bell, KeyToHz(ParseKey(notes[i])), 0.4f, 0.9f),
                 Send{.gain = 0.45f, .pan = pan, .echo = 0.15f, .reverb = 0.35f});
    }
    const FmPatch glow{
        .ratio = 1.0f, .indexStart = 0.3f, .indexEnd = 0.0f, .indexDecay = 0.2f, .amp = Adsr{0.01f, 0.5f, 0.0f, 0.3f}};
    shot.Add(0.0, RenderFm(glow, KeyToHz(ParseKey("E5")), 0.6f, 1.0f), Send{.gain = 0.25f, .reverb = 0.3f});
    return shot.Finish(0.15f);
}

// --- win: 2 s. A C major fanfare: three quick pick-ups, the octave, a turn and a
// held full chord with bells sparkling over it, drums marking the beats.
Track Win() {
    constexpr double kSeconds = 2.0;
    OneShot shot(kSeconds, EffectMix(1.6f));
    const AnalogPatch brass = Brass();
    const Send lead{.gain = 0.45f, .pan = 0.05f, .reverb = 0.3f};
    const Send second{.gain = 0.22f, .pan = -0.3f, .reverb = 0.3f};
    // The call in the top voice, a second voice a third to a fourth below it.
    struct Call {
        double at;
        const char* note;
        const char* below;
        float gate;
    };
    const Call calls[] = {{0.0, "C5", "G4", 0.10f},  {0.13, "E5", "C5", 0.10f}, {0.26, "G5", "E5", 0.10f},
                          {0.39, "C6", "G5", 0.22f}, {0.66, "G5", "E5", 0.10f}, {0.80, "C6", "G5", 0.85f}};
    std::uint64_t seed = 1;
    for (const Call& call : calls) {
        shot.Add(call.at, RenderAnalog(brass, KeyToHz(ParseKey(call.note)), call.gate, 1.0f, ++seed), lead);
        shot.Add(call.at, RenderAnalog(brass, KeyToHz(ParseKey(call.below)), call.gate, 0.85f, ++seed), second);
    }
    // The held chord is filled out below the two voices.
    for (const char* note : {"E5", "C4"}) {
        shot.Add(0.80, RenderAnalog(brass, KeyToHz(ParseKey(note)), 0.85f, 0.8f, ++seed),
                 Send{.gain = 0.15f, .pan = note[0] == 'E' ? 0.35f : 0.0f, .reverb = 0.3f});
    }
    shot.Add(0.80, RenderAnalog(SoftBass(400.0f, 0.01f), KeyToHz(ParseKey("C3")), 0.85f, 1.0f, ++seed),
             Send{.gain = 0.3f});

    const FmPatch sparkle = Sparkle();
    const char* bells[] = {"G6", "C7", "E7", "G7"};
    for (int i = 0; i < 4; ++i) {
        shot.Add(0.80 + 0.06 * i, RenderFm(sparkle, KeyToHz(ParseKey(bells[i])), 0.15f, 0.8f),
                 Send{.gain = 0.2f, .pan = -0.5f + 0.33f * static_cast<float>(i), .reverb = 0.4f});
    }
    for (double at : {0.0, 0.39}) {
        shot.Add(at, RenderKick(0.7f, 0.25f), Send{.gain = 0.5f});
        shot.Add(at, RenderSnare(0.5f, 0.12f, 21), Send{.gain = 0.2f, .reverb = 0.2f});
    }
    shot.Add(0.80, RenderKick(1.0f, 0.5f, 110.0f, 65.0f), Send{.gain = 0.4f});
    shot.Add(0.80, RenderHat(1.0f, 1.1f, 22), Send{.gain = 0.18f, .pan = 0.2f, .reverb = 0.3f});
    return shot.Finish(0.3f);
}

// --- fail: 1.5 s. A falling half-step line that settles on a low note with a
// sagging vibrato over a soft A minor chord.
Track Fail() {
    constexpr double kSeconds = 1.5;
    OneShot shot(kSeconds, EffectMix(1.4f));
    AnalogPatch horn{.saw = 0.5f,
                     .triangle = 0.6f,
                     .cutoffHz = 700.0f,
                     .keyTrack = 0.4f,
                     .envOctaves = 1.2f,
                     .q = 1.2f,
                     .filterEnv = Adsr{0.04f, 0.18f, 0.3f, 0.2f},
                     .amp = Adsr{0.02f, 0.3f, 0.8f, 0.15f}};
    AnalogPatch octaveBelow = horn;
    octaveBelow.saw = 0.0f;
    octaveBelow.triangle = 1.0f;
    const char* steps[] = {"G4", "F#4", "F4"};
    for (int i = 0; i < 3; ++i) {
        const double at = 0.28 * i;
        const double hz = KeyToHz(ParseKey(steps[i]));
        shot.Add(at, RenderAnalog(horn, hz, 0.24f, 0.9f, 31 + i), Send{.gain = 0.4f, .reverb = 0.3f});
        shot.Add(at, RenderAnalog(octaveBelow, hz / 2.0, 0.24f, 0.8f, 41 + i), Send{.gain = 0.2f});
    }
    AnalogPatch last = horn;
    last.vibratoHz = 4.5f;
    last.vibratoCents = 20.0f;
    last.vibratoDelay = 0.15f;
    last.bendCents = -60.0f;
    last.bendDelay = 0.2f;
    const double hz = KeyToHz(ParseKey("E4"));
    shot.Add(0.84, RenderAnalog(last, hz, 0.45f, 0.9f, 35), Send{.gain = 0.4f, .reverb = 0.35f});
    AnalogPatch lastBelow = last;
    lastBelow.saw = 0.0f;
    lastBelow.triangle = 1.0f;
    shot.Add(0.84, RenderAnalog(lastBelow, hz / 2.0, 0.45f, 0.8f, 45), Send{.gain = 0.2f});

    AnalogPatch pad = WarmPad(600.0f);
    pad.amp = Adsr{0.12f, 0.4f, 0.8f, 0.2f};
    pad.filterEnv = Adsr{0.1f, 0.3f, 0.5f, 0.2f};
    std::uint64_t seed = 50;
    for (const char* note : {"A2", "E3", "A3", "C4"}) {
        shot.Add(0.84, RenderAnalog(pad, KeyToHz(ParseKey(note)), 0.4f, 0.7f, ++seed),
                 Send{.gain = 0.09f, .reverb = 0.3f});
    }
    return shot.Finish(0.12f);
}

}  // namespace

const std::array<ClipTarget, kClipCount>& ClipTargets() { return kTargets; }

Track RenderClip(std::size_t index, const SoundFontRenderer& renderer) {
    switch (index) {
        case 0:
            return Music(renderer, MenuMorning());
        case 1:
            return Music(renderer, MenuNight());
        case 2:
            return Music(renderer, BoardMorning());
        case 3:
            return Music(renderer, BoardNight());
        case 4:
            return Click();
        case 5:
            return Eat();
        case 6:
            return Combo();
        case 7:
            return Clear();
        case 8:
            return Seven();
        case 9:
            return Win();
        case 10:
            return Fail();
        default:
            break;
    }
    throw std::out_of_range("there is no clip number " + std::to_string(index));
}

}  // namespace synth
