// Instruments of the synthesised effects: each renders one note into a mono buffer.
//
// Every Render* function returns the whole sound of one note, from note-on to the
// moment it falls silent (release and ring included), at kSampleRate. The buffer
// starts and ends at zero so it can be dropped anywhere into a mix without a click.
#pragma once

#include "dsp.h"

#include <cstdint>
#include <vector>

namespace synth {

/// Mono voice samples, nominally within -1..1; the caller owns the buffer.
using Voice = std::vector<float>;

/// Two-operator FM (phase modulation): bells, chimes and sparkles.
struct FmPatch {
    float ratio = 1.0f;            ///< modulator frequency / carrier frequency
    float indexStart = 2.0f;       ///< modulation index (radians) at note-on
    float indexEnd = 0.2f;         ///< index the note settles to
    float indexDecay = 0.3f;       ///< seconds, time constant from start to end index
    float velocityToIndex = 0.5f;  ///< 0..1: how much softer notes are also darker
    Adsr amp;
};

/// Oscillators through a resonant low-pass with its own envelope: brass, horns, pads, basses.
struct AnalogPatch {
    float saw = 1.0f;       ///< band-limited sawtooth level
    float square = 0.0f;    ///< band-limited square level
    float triangle = 0.0f;  ///< triangle level
    float sine = 0.0f;      ///< sine level
    int unison = 1;         ///< oscillator sets, spread over +-detuneCents/2
    float detuneCents = 0.0f;
    float cutoffHz = 2000.0f;  ///< filter cutoff with the envelope at zero, for a note at C4
    float keyTrack = 0.5f;     ///< 0..1: how far the cutoff follows the note's pitch
    float envOctaves = 0.0f;   ///< how far the filter envelope opens the cutoff
    float q = 0.707f;          ///< filter resonance
    Adsr filterEnv{0.005f, 0.2f, 0.0f, 0.2f};
    Adsr amp;
    float vibratoHz = 0.0f;
    float vibratoCents = 0.0f;  ///< vibrato depth, reached `vibratoDelay` s after note-on
    float vibratoDelay = 0.2f;
    float glideSemitones = 0.0f;  ///< the pitch starts this far off the note and slides onto it
    float glideSeconds = 0.04f;
    float bendCents = 0.0f;  ///< the pitch drifts this far by the end of the note
    float bendDelay = 0.0f;  ///< seconds after note-on that the drift starts
};

/// One FM note of `hz` held `gate` seconds at velocity 0..1.
Voice RenderFm(const FmPatch& patch, double hz, float gate, float velocity);

/// One analog-style note; `seed` drives the unison phases.
Voice RenderAnalog(const AnalogPatch& patch, double hz, float gate, float velocity, std::uint64_t seed);

/// Kick drum: a sine falling from `startHz` to `endHz`, `seconds` long.
Voice RenderKick(float velocity, float seconds, float startHz = 130.0f, float endHz = 48.0f);

/// Snare: a short tone body under band-passed noise.
Voice RenderSnare(float velocity, float seconds, std::uint64_t seed);

/// Closed (short `seconds`) or open (long) hi-hat made of high noise.
Voice RenderHat(float velocity, float seconds, std::uint64_t seed);

/// Percussive envelope `seconds` long: 1 ms rise, exponential fall, exactly 0 at the end.
float PercussiveLevel(float t, float seconds);

}  // namespace synth
