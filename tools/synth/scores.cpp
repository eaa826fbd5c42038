// The game's eleven sound clips: four music loops and seven effects, written as scores.
//
// [SECTION] Clip table
// [SECTION] Song helpers (tempo grid, progressions, parts, drum lines)
// [SECTION] Music: mainmenu_morning, mainmenu_night, background_morning, background_night
// [SECTION] Effect helpers
// [SECTION] Effects: click, eat, combo, clear, sevent, win, fail
#include "scores.h"

#include "notation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace synth {

namespace {

constexpr float kMusicPeakDbfs = -9.0f;
constexpr float kEffectPeakDbfs = -3.0f;

// Tempos are chosen so that a beat, and a sixteenth of a beat, are whole numbers
// of frames: then every loop is exactly its number of beats long and no note
// drifts off the grid.
constexpr int kMenuMorningBpm = 100;
constexpr int kMenuNightBpm = 75;
constexpr int kBoardMorningBpm = 126;
constexpr int kBoardNightBpm = 90;

constexpr std::int64_t FramesPerBeat(int bpm) { return 60 * kSampleRate / bpm; }

constexpr bool SixteenthsFit(int bpm) { return 60 * kSampleRate % bpm == 0 && FramesPerBeat(bpm) % 4 == 0; }
static_assert(SixteenthsFit(kMenuMorningBpm) && SixteenthsFit(kMenuNightBpm) && SixteenthsFit(kBoardMorningBpm) &&
              SixteenthsFit(kBoardNightBpm));

// ===========================================================================
// [SECTION] Clip table
// ===========================================================================

constexpr std::array<ClipTarget, kClipCount> kTargets = {{
    {"mainmenu_morning", ClipKind::Loop, 15.0, 30.0, FramesPerBeat(kMenuMorningBpm), kMusicPeakDbfs},
    {"mainmenu_night", ClipKind::Loop, 15.0, 30.0, FramesPerBeat(kMenuNightBpm), kMusicPeakDbfs},
    {"background_morning", ClipKind::Loop, 15.0, 30.0, FramesPerBeat(kBoardMorningBpm), kMusicPeakDbfs},
    {"background_night", ClipKind::Loop, 15.0, 30.0, FramesPerBeat(kBoardNightBpm), kMusicPeakDbfs},
    {"click", ClipKind::Effect, 0.03, 0.06, 0, kEffectPeakDbfs},
    {"eat", ClipKind::Effect, 0.10, 0.20, 0, kEffectPeakDbfs},
    {"combo", ClipKind::Effect, 0.40, 0.65, 0, kEffectPeakDbfs},
    {"clear", ClipKind::Effect, 0.55, 0.90, 0, kEffectPeakDbfs},
    {"sevent", ClipKind::Effect, 0.80, 1.30, 0, kEffectPeakDbfs},
    {"win", ClipKind::Effect, 1.60, 2.60, 0, kEffectPeakDbfs},
    {"fail", ClipKind::Effect, 1.20, 1.90, 0, kEffectPeakDbfs},
}};

// ===========================================================================
// [SECTION] Song helpers
// ===========================================================================

/// Renders one note: frequency in Hz, gate in seconds, velocity 0..1, noise seed.
using Instrument = std::function<Voice(double hz, float gate, float velocity, std::uint64_t seed)>;

std::string Repeat(std::string_view bar, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += bar;
        out += ' ';
    }
    return out;
}

/// A looping piece in 4/4 on a beat grid, mixed through one Mixer.
class Song {
public:
    Song(int bpm, int bars, const MixSettings& mix)
        : framesPerBeat_(FramesPerBeat(bpm)), beats_(4 * bars), mixer_(framesPerBeat_ * beats_, true, mix) {}

    int Beats() const { return beats_; }
    int Bars() const { return beats_ / 4; }
    double BeatSeconds() const { return static_cast<double>(framesPerBeat_) / kSampleRate; }

    /// First frame of `step` on a grid of `stepsPerBeat` steps per beat.
    std::int64_t Frame(int step, int stepsPerBeat) const { return step * framesPerBeat_ / stepsPerBeat; }

    /// Throws unless a part of `steps` steps fills the piece exactly: a part that
    /// is a step short or long would put the loop out of time with itself.
    void RequireLength(int steps, int stepsPerBeat, std::string_view what) const {
        if (steps != beats_ * stepsPerBeat) {
            throw std::invalid_argument(std::string(what) + " is " + std::to_string(steps) + " steps long, not " +
                                        std::to_string(beats_ * stepsPerBeat));
        }
    }

    void Add(std::int64_t frame, const Voice& voice, const Send& send) { mixer_.Add(frame, voice, send); }

    /// Mixes down and brings the loop to the music level.
    Track Finish() {
        Track track = mixer_.Mixdown();
        track.NormalisePeak(kMusicPeakDbfs);
        return track;
    }

private:
    std::int64_t framesPerBeat_;
    int beats_;
    Mixer mixer_;
};

/// Chords, each held for a number of beats; keys given lowest first.
class Progression {
public:
    Progression(std::initializer_list<std::pair<std::string_view, int>> chords) {
        for (const auto& [text, beats] : chords) {
            spans_.push_back(Span{ParseChord(text), start_, beats});
            start_ += beats;
        }
    }

    int Beats() const { return start_; }

    /// Chord sounding at `beat` (0 = the first beat of the piece).
    const std::vector<int>& At(double beat) const {
        for (const Span& span : spans_) {
            if (beat < span.start + span.beats) {
                return span.keys;
            }
        }
        return spans_.back().keys;
    }

    struct Span {
        std::vector<int> keys;
        int start;
        int beats;
    };
    const std::vector<Span>& Spans() const { return spans_; }

private:
    std::vector<Span> spans_;
    int start_ = 0;
};

/// How a part is played.
struct PartStyle {
    int stepsPerBeat = 2;    ///< grid: 2 = eighths, 4 = sixteenths
    float gateScale = 0.9f;  ///< held fraction of each note's written length
    int transpose = 0;       ///< semitones
    int fromBar = 0;         ///< only bars [fromBar, toBar) sound
    int toBar = 1 << 20;
    float jitterMs = 0.0f;  ///< random timing spread, for a played rather than typed feel
};

// Offset of a note from the grid, up to +-`ms`.
std::int64_t Jitter(Rng& rng, float ms) {
    return ms > 0.0f ? static_cast<std::int64_t>(std::lround(rng.Bipolar() * ms * 0.001f * kSampleRate)) : 0;
}

void PlayPart(Song& song, std::string_view text, const PartStyle& style, const Send& send, std::uint64_t seed,
              const Instrument& instrument) {
    const Part part = ParsePart(text);
    song.RequireLength(part.steps, style.stepsPerBeat, "a part");
    const double stepSeconds = song.BeatSeconds() / style.stepsPerBeat;
    const int stepsPerBar = 4 * style.stepsPerBeat;
    Rng rng(seed);
    for (const NoteEvent& note : part.notes) {
        const int bar = note.step / stepsPerBar;
        const std::int64_t offset = Jitter(rng, style.jitterMs);
        if (bar < style.fromBar || bar >= style.toBar) {
            continue;
        }
        const auto gate = static_cast<float>(note.length * stepSeconds * style.gateScale);
        const Voice voice = instrument(KeyToHz(note.key + style.transpose), gate, note.velocity, rng.Next());
        song.Add(song.Frame(note.step, style.stepsPerBeat) + offset, voice, send);
    }
}

/// Plays a drum line (sixteenths) with `drum(velocity, seed)`.
void PlayHits(Song& song, std::string_view text, const Send& send, std::uint64_t seed, float jitterMs,
              const std::function<Voice(float, std::uint64_t)>& drum) {
    const HitLine line = ParseHits(text);
    song.RequireLength(line.steps, 4, "a drum line");
    Rng rng(seed);
    for (const Hit& hit : line.hits) {
        const std::int64_t offset = Jitter(rng, jitterMs);
        song.Add(song.Frame(hit.step, 4) + offset, drum(hit.velocity, rng.Next()), send);
    }
}

/// Strikes every chord of `progression` on the hits of `rhythmBar` (one bar of a
/// drum line on a grid of `stepsPerBeat`), strummed `strumMs` apart from the bottom up.
void PlayChords(Song& song, const Progression& progression, std::string_view rhythmBar, int stepsPerBeat,
                float gateSeconds, float strumMs, const Send& send, const Instrument& instrument) {
    song.RequireLength(progression.Beats(), 1, "a chord progression");
    const HitLine rhythm = ParseHits(rhythmBar);
    if (rhythm.steps != 4 * stepsPerBeat) {
        throw std::invalid_argument("a chord rhythm must be one bar long");
    }
    std::uint64_t seed = 1;
    for (int bar = 0; bar < song.Bars(); ++bar) {
        for (const Hit& hit : rhythm.hits) {
            const int step = bar * rhythm.steps + hit.step;
            const std::vector<int>& chord = progression.At(static_cast<double>(step) / stepsPerBeat);
            for (std::size_t i = 0; i < chord.size(); ++i) {
                const auto strum = static_cast<std::int64_t>(i * strumMs * 0.001f * kSampleRate);
                const Voice voice = instrument(KeyToHz(chord[i]), gateSeconds, hit.velocity, ++seed);
                song.Add(song.Frame(step, stepsPerBeat) + strum, voice, send);
            }
        }
    }
}

/// Holds each chord of `progression` for its whole length (pads).
void PlayHeldChords(Song& song, const Progression& progression, float gateScale, float velocity, const Send& send,
                    const Instrument& instrument) {
    song.RequireLength(progression.Beats(), 1, "a chord progression");
    std::uint64_t seed = 1000;
    for (const Progression::Span& span : progression.Spans()) {
        const auto gate = static_cast<float>(span.beats * song.BeatSeconds() * gateScale);
        for (int key : span.keys) {
            song.Add(song.Frame(span.start, 1), instrument(KeyToHz(key), gate, velocity, ++seed), send);
        }
    }
}

/// Arpeggiates `progression`: on step s of each bar plays chord tone
/// pattern[s % size]; indices past the top of the chord climb an octave.
/// Successive notes alternate `panSpread` either side of the send's pan.
void PlayArpeggio(Song& song, const Progression& progression, std::initializer_list<int> pattern,
                  const PartStyle& style, float gateSeconds, float velocity, float panSpread, const Send& send,
                  std::uint64_t seed, const Instrument& instrument) {
    song.RequireLength(progression.Beats(), 1, "a chord progression");
    const std::vector<int> order(pattern);
    const int stepsPerBar = 4 * style.stepsPerBeat;
    Rng rng(seed);
    for (int step = 0; step < song.Beats() * style.stepsPerBeat; ++step) {
        const int bar = step / stepsPerBar;
        const std::int64_t offset = Jitter(rng, style.jitterMs);
        const float accent = step % style.stepsPerBeat == 0 ? 1.0f : 0.8f;
        const float humanVelocity = velocity * accent * (0.92f + 0.08f * rng.Unit());
        const std::uint64_t noteSeed = rng.Next();
        if (bar < style.fromBar || bar >= style.toBar) {
            continue;
        }
        const std::vector<int>& chord = progression.At(static_cast<double>(step) / style.stepsPerBeat);
        const int index = order[static_cast<std::size_t>(step % stepsPerBar) % order.size()];
        const auto size = static_cast<int>(chord.size());
        const int key = chord[static_cast<std::size_t>(index % size)] + 12 * (index / size) + style.transpose;
        Send side = send;
        side.pan += step % 2 == 0 ? -panSpread : panSpread;
        song.Add(song.Frame(step, style.stepsPerBeat) + offset,
                 instrument(KeyToHz(key), gateSeconds, humanVelocity, noteSeed), side);
    }
}

Instrument Fm(const FmPatch& patch) {
    return
        [patch](double hz, float gate, float velocity, std::uint64_t) { return RenderFm(patch, hz, gate, velocity); };
}

Instrument Analog(const AnalogPatch& patch) {
    return [patch](double hz, float gate, float velocity, std::uint64_t seed) {
        return RenderAnalog(patch, hz, gate, velocity, seed);
    };
}

Instrument Pluck(const PluckPatch& patch) {
    return [patch](double hz, float gate, float velocity, std::uint64_t seed) {
        return RenderPluck(patch, hz, gate, velocity, seed);
    };
}

// ===========================================================================
// [SECTION] Music
// ===========================================================================

// Shared patches. Electric piano: a 1:1 FM body and a fast-fading 14:1 "tine".
FmPatch ElectricPiano(float indexStart, float decay) {
    return FmPatch{.ratio = 1.0f,
                   .indexStart = indexStart,
                   .indexEnd = 0.25f,
                   .indexDecay = 0.35f,
                   .tineRatio = 14.0f,
                   .tineIndex = 0.5f,
                   .tineDecay = 0.012f,
                   .detuneCents = 4.0f,
                   .velocityToIndex = 0.6f,
                   .amp = Adsr{0.002f, decay, 0.25f, 0.25f}};
}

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

// --- mainmenu_morning: 100 bpm, G major, 8 bars. Bright and friendly: electric
// piano on a 3+3+2 push, bouncing bass, a mallet tune, a glockenspiel double in
// the second half, light kick/clap/hats.
Track MenuMorning() {
    MixSettings mix;
    mix.reverb = ReverbSettings{.decaySeconds = 1.4f, .preDelay = 0.012f, .dampingHz = 5500.0f, .size = 1.0f};
    mix.echo = EchoSettings{.seconds = 0.45f, .feedback = 0.3f, .toneHz = 3000.0f};  // dotted eighth
    mix.reverbReturn = 0.8f;
    Song song(kMenuMorningBpm, 8, mix);

    const Progression chords{{"G3 B3 D4", 4},  {"F#3 A3 D4", 4}, {"G3 B3 E4", 4}, {"G3 C4 E4", 4}, {"G3 B3 D4", 4},
                             {"F#3 A3 D4", 4}, {"G3 C4 E4", 4},  {"G3 A3 D4", 2}, {"F#3 A3 D4", 2}};
    PlayChords(song, chords, "X..x..x.", 2, 0.5f, 8.0f, Send{.gain = 0.22f, .pan = -0.25f, .reverb = 0.25f},
               Fm(ElectricPiano(1.6f, 0.9f)));

    const AnalogPatch bass{.saw = 0.3f,
                           .triangle = 1.0f,
                           .sine = 0.4f,
                           .cutoffHz = 500.0f,
                           .keyTrack = 0.3f,
                           .envOctaves = 2.0f,
                           .q = 0.9f,
                           .filterEnv = Adsr{0.002f, 0.12f, 0.0f, 0.1f},
                           .amp = Adsr{0.004f, 0.4f, 0.7f, 0.06f}};
    PlayPart(song,
             "G2 - . G2 - . D2 - | F#2 - . F#2 - . A2 - | E2 - . E2 - . B2 - | C3 - . C3 - . G2 - | "
             "G2 - . G2 - . B2 - | D3 - . D3 - . A2 - | C3 - . C3 - . E3 - | D3 - . D3 - . F#2 -",
             PartStyle{.gateScale = 0.85f}, Send{.gain = 0.4f}, 21, Analog(bass));

    const char* tune =
        "D5 . B4 D5 G5 - - . | F#5 . E5 D5 A4 - - . | G5 . F#5 E5 B4 - - . | E5 - D5 - C5 - D5 - | "
        "D5 . B4 D5 G5 - A5 B5 | A5 - F#5 - D5 - E5 F#5 | G5 - E5 - C5 - E5 G5 | A5 - - - G5 - F#5 -";
    const FmPatch mallet{.ratio = 4.0f,
                         .indexStart = 2.2f,
                         .indexEnd = 0.0f,
                         .indexDecay = 0.05f,
                         .velocityToIndex = 0.4f,
                         .amp = Adsr{0.001f, 0.5f, 0.0f, 0.15f}};
    PlayPart(song, tune, PartStyle{.gateScale = 1.0f, .jitterMs = 4.0f},
             Send{.gain = 0.45f, .pan = 0.2f, .echo = 0.15f, .reverb = 0.3f}, 31, Fm(mallet));
    const FmPatch glock{.ratio = 3.5f,
                        .indexStart = 1.2f,
                        .indexEnd = 0.1f,
                        .indexDecay = 0.15f,
                        .amp = Adsr{0.001f, 0.6f, 0.0f, 0.3f}};
    PlayPart(song, tune, PartStyle{.gateScale = 1.0f, .transpose = 12, .fromBar = 4},
             Send{.gain = 0.1f, .pan = 0.45f, .echo = 0.1f, .reverb = 0.3f}, 41, Fm(glock));

    PlayHits(song, Repeat("X.......X.x.....", 7) + "X.......X.x.x.x.", Send{.gain = 0.4f}, 51, 0.0f,
             [](float v, std::uint64_t) { return RenderKick(v, 0.32f, 120.0f, 50.0f); });
    PlayHits(song, Repeat("....X.......X...", 7) + "....X.......X.xx", Send{.gain = 0.22f, .reverb = 0.2f}, 52, 2.0f,
             [](float v, std::uint64_t seed) { return RenderClap(v, seed); });
    PlayHits(song, Repeat("x.o.x.o.x.o.x.o.", 8), Send{.gain = 0.11f, .pan = 0.3f}, 53, 3.0f,
             [](float v, std::uint64_t seed) { return RenderHat(v, 0.05f, seed); });
    return song.Finish();
}

// --- mainmenu_night: 75 bpm, F major, 8 bars. Calm: a slow pad, an electric
// piano rocking through broken chords, a music-box tune with echoes and a sub
// bass; no drums.
Track MenuNight() {
    MixSettings mix;
    mix.reverb = ReverbSettings{.decaySeconds = 2.6f, .preDelay = 0.02f, .dampingHz = 4000.0f, .size = 1.3f};
    mix.echo = EchoSettings{.seconds = 0.6f, .feedback = 0.4f, .toneHz = 2200.0f};  // dotted eighth
    mix.reverbReturn = 1.1f;
    mix.lowPassHz = 11000.0f;
    Song song(kMenuNightBpm, 8, mix);

    const Progression chords{{"F3 A3 C4 E4", 4},  {"G3 A3 C4 E4", 4},  {"F3 Bb3 D4 A4", 4},
                             {"G3 C4 D4 E4", 4},  {"F3 A3 C4 E4", 4},  {"F3 A3 C4 D4", 4},
                             {"F3 Bb3 D4 G4", 4}, {"G3 Bb3 C4 F4", 2}, {"G3 Bb3 C4 E4", 2}};
    PlayHeldChords(song, chords, 1.0f, 0.8f, Send{.gain = 0.07f, .reverb = 0.12f}, Analog(WarmPad(900.0f)));
    PlayArpeggio(song, chords, {0, 1, 2, 3, 2, 1, 2, 3}, PartStyle{.stepsPerBeat = 2, .jitterMs = 5.0f}, 0.7f, 0.55f,
                 0.3f, Send{.gain = 0.2f, .reverb = 0.3f}, 61, Fm(ElectricPiano(1.0f, 1.2f)));

    PlayPart(song, "F2 - - - | A2 - - - | Bb2 - - - | C3 - - - | F2 - - - | D2 - - - | G2 - - - | C3 - - -",
             PartStyle{.stepsPerBeat = 1, .gateScale = 0.95f}, Send{.gain = 0.45f}, 71,
             Analog(SoftBass(380.0f, 0.06f)));

    const FmPatch musicBox{.ratio = 5.0f,
                           .indexStart = 1.5f,
                           .indexEnd = 0.05f,
                           .indexDecay = 0.08f,
                           .velocityToIndex = 0.3f,
                           .amp = Adsr{0.001f, 1.0f, 0.0f, 0.5f}};
    PlayPart(song,
             "C5 - F5 - A5 - - - | G5 - - - E5 - C5 - | D5 - F5 - A5 - - - | G5 - - - - - . . | "
             "C5 - F5 - A5 - C6 - | D6 - C6 - A5 - - - | Bb5 - A5 - G5 - - - | F5 - - - E5 - - -",
             PartStyle{.gateScale = 1.0f, .jitterMs = 6.0f},
             Send{.gain = 0.3f, .pan = 0.15f, .echo = 0.3f, .reverb = 0.45f}, 81, Fm(musicBox));
    return song.Finish();
}

// --- background_morning: 126 bpm, D major, 12 bars. Upbeat board music: a
// rolling plucked arpeggio in sixteenths, an octave-jumping FM bass, a soft
// pulse lead, kick/snare/hats with a fill into the loop point.
Track BoardMorning() {
    MixSettings mix;
    mix.reverb = ReverbSettings{.decaySeconds = 1.2f, .preDelay = 0.01f, .dampingHz = 6000.0f, .size = 0.9f};
    mix.echo = EchoSettings{.seconds = 0.357f, .feedback = 0.3f, .toneHz = 3200.0f};  // three sixteenths
    mix.reverbReturn = 0.7f;
    Song song(kBoardMorningBpm, 12, mix);

    const Progression chords{{"D4 F#4 A4 D5", 4}, {"D4 F#4 B4 D5", 4},   {"D4 G4 B4 D5", 4}, {"C#4 E4 A4 C#5", 4},
                             {"D4 F#4 A4 D5", 4}, {"D4 F#4 B4 D5", 4},   {"D4 G4 B4 D5", 4}, {"C#4 E4 A4 C#5", 4},
                             {"E4 G4 B4 E5", 4},  {"C#4 F#4 A4 C#5", 4}, {"D4 G4 B4 D5", 4}, {"D4 E4 A4 D5", 2},
                             {"C#4 E4 A4 C#5", 2}};
    const PluckPatch pluck{.brightness = 0.7f, .damping = 0.35f, .decaySeconds = 1.2f, .release = 0.05f};
    PlayArpeggio(song, chords, {0, 1, 2, 3, 2, 1}, PartStyle{.stepsPerBeat = 4, .jitterMs = 2.0f}, 0.2f, 0.75f, 0.35f,
                 Send{.gain = 0.26f, .echo = 0.08f, .reverb = 0.2f}, 91, Pluck(pluck));

    const FmPatch bass{.ratio = 1.0f,
                       .indexStart = 2.5f,
                       .indexEnd = 0.6f,
                       .indexDecay = 0.08f,
                       .velocityToIndex = 0.5f,
                       .amp = Adsr{0.003f, 0.25f, 0.6f, 0.05f}};
    PlayPart(song,
             "D2 . D3 D2 . D2 D3 . | B1 . B2 B1 . B1 B2 . | G2 . G3 G2 . G2 G3 . | A2 . A3 A2 . A2 A3 . | "
             "D2 . D3 D2 . D2 D3 . | B1 . B2 B1 . B1 B2 . | G2 . G3 G2 . G2 G3 . | A2 . A3 A2 . A2 A3 . | "
             "E2 . E3 E2 . E2 E3 . | F#2 . F#3 F#2 . F#2 F#3 . | G2 . G3 G2 . G2 G3 . | A2 . A3 A2 . A2 A3 .",
             PartStyle{.gateScale = 0.8f}, Send{.gain = 0.3f}, 101, Fm(bass));

    const AnalogPatch lead{.saw = 0.0f,
                           .square = 0.5f,
                           .triangle = 0.6f,
                           .cutoffHz = 1800.0f,
                           .keyTrack = 0.5f,
                           .envOctaves = 1.0f,
                           .q = 0.8f,
                           .filterEnv = Adsr{0.005f, 0.15f, 0.3f, 0.1f},
                           .amp = Adsr{0.01f, 0.3f, 0.75f, 0.08f},
                           .vibratoHz = 5.5f,
                           .vibratoCents = 12.0f,
                           .vibratoDelay = 0.25f};
    PlayPart(song,
             ". . A4 D5 F#5 - E5 D5 | F#5 - B4 - - - . . | . . B4 D5 G5 - F#5 E5 | E5 - - - C#5 - . . | "
             ". . A4 D5 F#5 - A5 - | B5 - A5 F#5 D5 - . . | G5 - F#5 - E5 - D5 - | E5 - - - . . . . | "
             "G5 - E5 - B4 - E5 - | A5 - F#5 - C#5 - F#5 - | B5 - A5 G5 F#5 - G5 - | A5 - - - - - . .",
             PartStyle{.gateScale = 0.85f, .jitterMs = 3.0f},
             Send{.gain = 0.24f, .pan = 0.1f, .echo = 0.22f, .reverb = 0.25f}, 111, Analog(lead));

    PlayHits(song, Repeat("X.....x...X.....", 11) + "X.....x...X.x.x.", Send{.gain = 0.42f}, 121, 0.0f,
             [](float v, std::uint64_t) { return RenderKick(v, 0.28f, 140.0f, 52.0f); });
    PlayHits(song, Repeat("....X.......X...", 11) + "....X.......XoXX", Send{.gain = 0.22f, .reverb = 0.2f}, 122, 1.5f,
             [](float v, std::uint64_t seed) { return RenderSnare(v, 0.16f, seed); });
    PlayHits(song, Repeat("x.o.x.o.x.o.x.oo", 12), Send{.gain = 0.09f, .pan = -0.3f}, 123, 2.0f,
             [](float v, std::uint64_t seed) { return RenderHat(v, 0.045f, seed); });
    return song.Finish();
}

// --- background_night: 90 bpm, A minor, 8 bars. Calm board music: nylon-like
// plucks rolling through seventh chords, a round bass, a breathy flute, a soft
// pad underneath, and brushed kick/rim/shaker.
Track BoardNight() {
    MixSettings mix;
    mix.reverb = ReverbSettings{.decaySeconds = 2.0f, .preDelay = 0.018f, .dampingHz = 4500.0f, .size = 1.15f};
    mix.echo = EchoSettings{.seconds = 0.5f, .feedback = 0.35f, .toneHz = 2500.0f};  // dotted eighth
    mix.reverbReturn = 0.9f;
    mix.lowPassHz = 12000.0f;
    Song song(kBoardNightBpm, 8, mix);

    const Progression chords{{"A3 C4 E4 G4", 4}, {"F3 A3 C4 E4", 4}, {"G3 B3 C4 E4", 4},
                             {"G3 B3 D4 E4", 4}, {"A3 C4 E4 G4", 4}, {"F3 A3 C4 E4", 4},
                             {"F3 A3 C4 D4", 4}, {"E3 A3 B3 E4", 2}, {"E3 G#3 B3 D4", 2}};
    const PluckPatch nylon{.brightness = 0.4f, .damping = 0.6f, .decaySeconds = 2.5f, .release = 0.15f};
    PlayArpeggio(song, chords, {0, 2, 1, 3, 0, 2, 1, 3}, PartStyle{.stepsPerBeat = 2, .jitterMs = 4.0f}, 0.62f, 0.7f,
                 0.3f, Send{.gain = 0.3f, .reverb = 0.25f}, 131, Pluck(nylon));
    PlayHeldChords(song, chords, 1.0f, 0.6f, Send{.gain = 0.045f, .reverb = 0.1f}, Analog(WarmPad(700.0f)));

    AnalogPatch bass = SoftBass(350.0f, 0.01f);
    bass.saw = 0.3f;
    PlayPart(song,
             "A2 - - A2 - - E2 - | F2 - - F2 - - C3 - | C3 - - C3 - - G2 - | G2 - - G2 - - D3 - | "
             "A2 - - A2 - - E2 - | F2 - - F2 - - A2 - | D3 - - D3 - - A2 - | E2 - - E2 - - G#2 -",
             PartStyle{.gateScale = 0.9f}, Send{.gain = 0.45f}, 141, Analog(bass));

    const AnalogPatch flute{.saw = 0.0f,
                            .triangle = 0.3f,
                            .sine = 1.0f,
                            .breath = 0.12f,
                            .cutoffHz = 2500.0f,
                            .keyTrack = 0.3f,
                            .amp = Adsr{0.06f, 0.4f, 0.85f, 0.2f},
                            .vibratoHz = 4.8f,
                            .vibratoCents = 18.0f,
                            .vibratoDelay = 0.35f,
                            .glideSemitones = -0.4f,
                            .glideSeconds = 0.05f};
    PlayPart(song,
             "E5 - - - G5 - E5 - | D5 - C5 - A4 - - - | G4 - C5 - E5 - - - | D5 - - - . . . . | "
             "E5 - - - G5 - A5 - | C6 - - - A5 - G5 - | F5 - E5 - D5 - - - | B4 - - - D5 - - -",
             PartStyle{.gateScale = 0.92f, .jitterMs = 5.0f},
             Send{.gain = 0.24f, .pan = 0.15f, .echo = 0.2f, .reverb = 0.4f}, 151, Analog(flute));

    PlayHits(song, Repeat("X.........x.....", 8), Send{.gain = 0.35f}, 161, 0.0f,
             [](float v, std::uint64_t) { return RenderKick(v, 0.3f, 100.0f, 48.0f); });
    PlayHits(song, Repeat("........X.......", 7) + "........X.....o.", Send{.gain = 0.2f, .reverb = 0.3f}, 162, 3.0f,
             [](float v, std::uint64_t) { return RenderRim(v); });
    PlayHits(song, Repeat("o.x.o.x.o.x.o.x.", 8), Send{.gain = 0.1f, .pan = 0.35f, .reverb = 0.1f}, 163, 4.0f,
             [](float v, std::uint64_t seed) { return RenderShaker(v, seed); });
    return song.Finish();
}

// ===========================================================================
// [SECTION] Effect helpers
// ===========================================================================

/// A one-shot clip of fixed length, mixed through one Mixer.
class OneShot {
public:
    OneShot(double seconds, const MixSettings& mix) : mixer_(SecondsToFrames(seconds), false, mix) {}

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

Track RenderClip(std::size_t index) {
    switch (index) {
        case 0:
            return MenuMorning();
        case 1:
            return MenuNight();
        case 2:
            return BoardMorning();
        case 3:
            return BoardNight();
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
