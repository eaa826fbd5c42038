// Instruments of the sound synthesiser: each renders one note into a mono buffer.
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

/// Two-operator FM (phase modulation) with an optional second, fast-fading
/// modulator: electric pianos, mallets, bells and round basses.
struct FmPatch {
    float ratio = 1.0f;            ///< modulator frequency / carrier frequency
    float indexStart = 2.0f;       ///< modulation index (radians) at note-on
    float indexEnd = 0.2f;         ///< index the note settles to
    float indexDecay = 0.3f;       ///< seconds, time constant from start to end index
    float tineRatio = 0.0f;        ///< second modulator ratio, 0 for none (an e-piano's bright attack)
    float tineIndex = 0.0f;        ///< its index at note-on (radians)
    float tineDecay = 0.02f;       ///< seconds, its time constant
    float detuneCents = 0.0f;      ///< > 0 adds a second carrier this far sharp, for a slow chorus
    float velocityToIndex = 0.5f;  ///< 0..1: how much softer notes are also darker
    Adsr amp;
};

/// Oscillators through a resonant low-pass with its own envelope: pads, brass, leads, basses.
struct AnalogPatch {
    float saw = 1.0f;       ///< band-limited sawtooth level
    float square = 0.0f;    ///< band-limited square level
    float triangle = 0.0f;  ///< triangle level
    float sine = 0.0f;      ///< sine level
    float subSine = 0.0f;   ///< sine an octave below
    float breath = 0.0f;    ///< band-passed noise following the pitch (flute-like)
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

/// Plucked string (Karplus-Strong with an all-pass tuning stage).
struct PluckPatch {
    float brightness = 0.6f;    ///< 0..1 tone of the pick: dull thumb to bright plectrum
    float damping = 0.4f;       ///< 0..1 how fast the upper harmonics die against the fundamental
    float decaySeconds = 2.0f;  ///< ring time of the fundamental to -60 dB
    float release = 0.08f;      ///< seconds of damping after the gate ends
};

/// One FM note of `hz` held `gate` seconds at velocity 0..1.
Voice RenderFm(const FmPatch& patch, double hz, float gate, float velocity);

/// One analog-style note; `seed` drives the breath noise and the unison phases.
Voice RenderAnalog(const AnalogPatch& patch, double hz, float gate, float velocity, std::uint64_t seed);

/// One plucked note; `seed` drives the pick noise, so equal seeds give equal plucks.
Voice RenderPluck(const PluckPatch& patch, double hz, float gate, float velocity, std::uint64_t seed);

/// Kick drum: a sine falling from `startHz` to `endHz`, `seconds` long.
Voice RenderKick(float velocity, float seconds, float startHz = 130.0f, float endHz = 48.0f);

/// Snare: a short tone body under band-passed noise.
Voice RenderSnare(float velocity, float seconds, std::uint64_t seed);

/// Hand clap: three quick noise bursts and a short tail.
Voice RenderClap(float velocity, std::uint64_t seed);

/// Closed (short `seconds`) or open (long) hi-hat made of high noise.
Voice RenderHat(float velocity, float seconds, std::uint64_t seed);

/// Shaker: a soft, slightly slow-attack grain of high noise.
Voice RenderShaker(float velocity, std::uint64_t seed);

/// Rim tick: a very short woody knock.
Voice RenderRim(float velocity);

/// Percussive envelope `seconds` long: 1 ms rise, exponential fall, exactly 0 at the end.
float PercussiveLevel(float t, float seconds);

}  // namespace synth
