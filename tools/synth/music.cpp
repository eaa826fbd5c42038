// The game's four music loops, written as scores for General MIDI instruments.
//
// Each piece runs 90 s or more before it repeats, in sections: a theme, a second
// theme, the theme varied, a bridge and the theme again, each section with its own
// instruments, accompaniment and drums, so no stretch of 20 s comes round twice in
// one pass. Melodies are written in the grid notation of notation.h, eight steps
// (eighth notes) to a bar unless a style says otherwise; chords as "bass | voicing".
//
// [SECTION] Score helpers (progressions, parts, chords, arpeggios, bass, drums)
// [SECTION] mainmenu_morning
// [SECTION] mainmenu_night
// [SECTION] background_morning
// [SECTION] background_night
#include "music.h"

#include "notation.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace synth {

namespace {

constexpr bool SixteenthsFit(int bpm) { return 60 * kSampleRate % bpm == 0 && FramesPerBeat(bpm) % 4 == 0; }
static_assert(SixteenthsFit(kMenuMorningBpm) && SixteenthsFit(kMenuNightBpm) && SixteenthsFit(kBoardMorningBpm) &&
              SixteenthsFit(kBoardNightBpm));

// General MIDI percussion keys.
constexpr int kKick = 36;
constexpr int kSideStick = 37;
constexpr int kSnare = 38;
constexpr int kClap = 39;
constexpr int kClosedHat = 42;
constexpr int kOpenHat = 46;
constexpr int kCrash = 49;
constexpr int kRide = 51;
constexpr int kTambourine = 54;
constexpr int kMaracas = 70;

// General MIDI programs (0-based).
constexpr int kElectricPiano = 4;
constexpr int kCelesta = 8;
constexpr int kGlockenspiel = 9;
constexpr int kMusicBox = 10;
constexpr int kVibraphone = 11;
constexpr int kMarimba = 12;
constexpr int kNylonGuitar = 24;
constexpr int kSteelGuitar = 25;
constexpr int kAcousticBass = 32;
constexpr int kFingeredBass = 33;
constexpr int kSynthBass = 38;
constexpr int kPizzicato = 45;
constexpr int kHarp = 46;
constexpr int kStrings = 48;
constexpr int kSlowStrings = 49;
constexpr int kClarinet = 71;
constexpr int kFlute = 73;
constexpr int kSquareLead = 80;
constexpr int kWarmPad = 89;

// ===========================================================================
// [SECTION] Score helpers
// ===========================================================================

std::string Repeat(std::string_view bar, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += bar;
        out += ' ';
    }
    return out;
}

/// A chord: a bass note and the voicing above it, held for a number of beats.
struct Chord {
    int bass;
    std::vector<int> upper;
    int start;  ///< beat within its progression
    int beats;
};

/// Chords written "D2 | F3 A3 C4" (bass, then the voicing lowest first), each held
/// for a number of beats.
class Progression {
public:
    Progression(std::initializer_list<std::pair<std::string_view, int>> chords) {
        for (const auto& [text, beats] : chords) {
            const std::size_t bar = text.find('|');
            if (bar == std::string_view::npos) {
                throw std::invalid_argument("a chord without its bass: \"" + std::string(text) + "\"");
            }
            const std::vector<int> bass = ParseChord(text.substr(0, bar));
            chords_.push_back(Chord{bass.front(), ParseChord(text.substr(bar + 1)), beats_, beats});
            beats_ += beats;
        }
    }

    int Beats() const { return beats_; }
    int Bars() const { return beats_ / 4; }

    /// The chord sounding at `beat` from the progression's start.
    const Chord& At(double beat) const {
        for (const Chord& chord : chords_) {
            if (beat < chord.start + chord.beats) {
                return chord;
            }
        }
        return chords_.back();
    }

    const std::vector<Chord>& Chords() const { return chords_; }

private:
    std::vector<Chord> chords_;
    int beats_ = 0;
};

/// How a written part is played.
struct Style {
    int stepsPerBeat = 2;   ///< 2 = eighths, 4 = sixteenths
    float gate = 0.92f;     ///< held fraction of each written length
    int transpose = 0;      ///< semitones
    float velocity = 1.0f;  ///< scales the written velocities
    int delaySteps = 0;     ///< played this many steps late (echoes)
};

int MidiVelocity(float velocity) { return std::clamp(static_cast<int>(std::lround(velocity * 127.0f)), 1, 127); }

/// A piece in 4/4 on a beat grid; parts are placed at a bar.
class Piece {
public:
    Piece(int bpm, int bars) : framesPerBeat_(FramesPerBeat(bpm)), bars_(bars), arrangement_(FramesAt(bars, 0, 1)) {}

    int Channel(const Instrument& instrument) { return arrangement_.AddChannel(instrument); }
    int Drums(const Instrument& instrument) { return arrangement_.Drums(instrument); }

    /// A melodic part written in the grid notation, from `bar` on.
    void Part(int channel, int bar, std::string_view text, const Style& style = {}) {
        const synth::Part part = ParsePart(text);
        RequireWithin(bar, part.steps, style.stepsPerBeat, "a part");
        for (const NoteEvent& note : part.notes) {
            const std::int64_t length = StepFrames(note.length, style.stepsPerBeat);
            Add(channel, FramesAt(bar, note.step + style.delaySteps, style.stepsPerBeat),
                std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<float>(length) * style.gate)),
                note.key + style.transpose, note.velocity * style.velocity);
        }
    }

    /// A drum line (one mark a sixteenth, see notation.h) on percussion key `key`.
    void Hits(int bar, int key, std::string_view line, float velocity = 1.0f) {
        const HitLine hits = ParseHits(line);
        RequireWithin(bar, hits.steps, 4, "a drum line");
        for (const Hit& hit : hits.hits) {
            Add(kDrumChannel, FramesAt(bar, hit.step, 4), StepFrames(1, 4), key, hit.velocity * velocity);
        }
    }

    /// Strikes the voicing of each chord on the marks of `rhythmBar` (one bar of
    /// marks on a grid of `stepsPerBeat`), strummed `strumMs` apart from the bottom up.
    void Chords(int channel, int bar, const Progression& progression, std::string_view rhythmBar, int stepsPerBeat,
                float gateBeats, float strumMs, float velocity) {
        const HitLine rhythm = ParseHits(rhythmBar);
        if (rhythm.steps != 4 * stepsPerBeat) {
            throw std::invalid_argument("a chord rhythm must be one bar long");
        }
        RequireWithin(bar, progression.Beats(), 1, "a progression");
        for (int b = 0; b < progression.Bars(); ++b) {
            for (const Hit& hit : rhythm.hits) {
                const int step = b * rhythm.steps + hit.step;
                const Chord& chord = progression.At(static_cast<double>(step) / stepsPerBeat);
                for (std::size_t i = 0; i < chord.upper.size(); ++i) {
                    const auto strum =
                        static_cast<std::int64_t>(static_cast<float>(i) * strumMs * 0.001f * kSampleRate);
                    Add(channel, FramesAt(bar, step, stepsPerBeat) + strum, BeatFrames(gateBeats), chord.upper[i],
                        velocity * hit.velocity);
                }
            }
        }
    }

    /// Holds each chord's voicing for its whole length (pads, strings).
    void Held(int channel, int bar, const Progression& progression, float velocity, int transpose = 0) {
        RequireWithin(bar, progression.Beats(), 1, "a progression");
        for (const Chord& chord : progression.Chords()) {
            for (int key : chord.upper) {
                Add(channel, FramesAt(bar, chord.start, 1), BeatFrames(static_cast<float>(chord.beats) * 0.97f),
                    key + transpose, velocity);
            }
        }
    }

    /// Arpeggiates each chord: on step s of a bar plays voicing tone
    /// pattern[s % size]; an index past the top of the voicing climbs an octave.
    void Arpeggio(int channel, int bar, const Progression& progression, std::initializer_list<int> pattern,
                  int stepsPerBeat, float gateBeats, float velocity, int transpose = 0) {
        RequireWithin(bar, progression.Beats(), 1, "a progression");
        const std::vector<int> order(pattern);
        const int stepsPerBar = 4 * stepsPerBeat;
        for (int step = 0; step < progression.Beats() * stepsPerBeat; ++step) {
            const Chord& chord = progression.At(static_cast<double>(step) / stepsPerBeat);
            const int index = order[static_cast<std::size_t>(step % stepsPerBar) % order.size()];
            const auto size = static_cast<int>(chord.upper.size());
            const int key = chord.upper[static_cast<std::size_t>(index % size)] + 12 * (index / size) + transpose;
            const float accent = step % stepsPerBeat == 0 ? 1.0f : 0.82f;
            Add(channel, FramesAt(bar, step, stepsPerBeat), BeatFrames(gateBeats), key, velocity * accent);
        }
    }

    /// A bass line from a one-bar pattern repeated over the progression: "R" the
    /// chord's bass, "5" its fifth, "8" its octave, "-" holds, "." rests; a note
    /// name plays that note.
    void Bass(int channel, int bar, const Progression& progression, std::string_view patternBar, int stepsPerBeat,
              float velocity) {
        RequireWithin(bar, progression.Beats(), 1, "a progression");
        std::vector<std::string_view> tokens;
        for (std::size_t i = 0; i < patternBar.size();) {
            const std::size_t end = std::min(patternBar.find(' ', i), patternBar.size());
            if (end > i) {
                tokens.push_back(patternBar.substr(i, end - i));
            }
            i = end + 1;
        }
        if (static_cast<int>(tokens.size()) != 4 * stepsPerBeat) {
            throw std::invalid_argument("a bass pattern must be one bar long");
        }
        const int stepsPerBar = 4 * stepsPerBeat;
        struct Held {
            int step;
            int length;
            int key;
            float velocity;
        };
        std::vector<Held> notes;
        for (int step = 0; step < progression.Beats() * stepsPerBeat; ++step) {
            const std::string_view token = tokens[static_cast<std::size_t>(step % stepsPerBar)];
            if (token == "-") {
                if (!notes.empty() && notes.back().step + notes.back().length == step) {
                    ++notes.back().length;
                }
                continue;
            }
            if (token == ".") {
                continue;
            }
            const Chord& chord = progression.At(static_cast<double>(step) / stepsPerBeat);
            int key = chord.bass;
            if (token == "5") {
                key += 7;
            } else if (token == "8") {
                key += 12;
            } else if (token != "R") {
                key = ParseKey(token);
            }
            const float accent = step % stepsPerBar == 0 ? 1.0f : 0.85f;
            notes.push_back(Held{step, 1, key, velocity * accent});
        }
        for (const Held& note : notes) {
            Add(channel, FramesAt(bar, note.step, stepsPerBeat),
                static_cast<std::int64_t>(static_cast<float>(StepFrames(note.length, stepsPerBeat)) * 0.9f), note.key,
                note.velocity);
        }
    }

    Arrangement Take() { return std::move(arrangement_); }

private:
    std::int64_t StepFrames(int steps, int stepsPerBeat) const { return steps * framesPerBeat_ / stepsPerBeat; }
    std::int64_t BeatFrames(float beats) const {
        return static_cast<std::int64_t>(static_cast<float>(framesPerBeat_) * beats);
    }
    std::int64_t FramesAt(int bar, int step, int stepsPerBeat) const {
        return 4 * bar * framesPerBeat_ + StepFrames(step, stepsPerBeat);
    }

    /// Throws unless a part of `steps` steps from `bar` is whole bars and ends by the piece's end.
    void RequireWithin(int bar, int steps, int stepsPerBeat, std::string_view what) const {
        const int stepsPerBar = 4 * stepsPerBeat;
        if (steps % stepsPerBar != 0 || bar < 0 || bar + steps / stepsPerBar > bars_) {
            throw std::invalid_argument(std::string(what) + " of " + std::to_string(steps) + " steps at bar " +
                                        std::to_string(bar) + " does not fit the piece's " + std::to_string(bars_) +
                                        " bars");
        }
    }

    /// A note that an echo pushes past the loop's end is heard at its start.
    void Add(int channel, std::int64_t frame, std::int64_t frames, int key, float velocity) {
        arrangement_.Note(channel, frame % arrangement_.Frames(), frames, key, MidiVelocity(velocity));
    }

    std::int64_t framesPerBeat_;
    int bars_;
    Arrangement arrangement_;
};

}  // namespace

// ===========================================================================
// [SECTION] mainmenu_morning: 100 bpm, G major, 40 bars (96 s).
// A marimba theme over electric piano on a 3+3+2 push, a bouncing bass and light
// drums; a vibraphone second theme over held chords; the theme on vibraphone and
// glockenspiel; a bridge for flute and strings; the theme on marimba again with a
// flute line above it.
// ===========================================================================

Arrangement MenuMorning() {
    Piece piece(kMenuMorningBpm, 40);
    const int ep = piece.Channel({.program = kElectricPiano, .volume = 80, .pan = 44, .reverb = 40, .chorus = 50});
    const int bass = piece.Channel({.program = kFingeredBass, .volume = 100, .pan = 64, .reverb = 15});
    const int marimba = piece.Channel({.program = kMarimba, .volume = 94, .pan = 76, .reverb = 45});
    const int glock = piece.Channel({.program = kGlockenspiel, .volume = 68, .pan = 88, .reverb = 55});
    const int vibes = piece.Channel({.program = kVibraphone, .volume = 116, .pan = 56, .reverb = 55});
    const int flute = piece.Channel({.program = kFlute, .volume = 100, .pan = 40, .reverb = 60});
    const int strings = piece.Channel({.program = kStrings, .volume = 84, .pan = 64, .reverb = 70, .chorus = 30});
    piece.Drums({.volume = 80, .reverb = 30});

    const Progression verse{{"G2 | G3 B3 D4", 4}, {"F#2 | F#3 A3 D4", 4}, {"E2 | G3 B3 E4", 4},
                            {"C2 | G3 C4 E4", 4}, {"G2 | G3 B3 D4", 4},   {"F#2 | F#3 A3 D4", 4},
                            {"C2 | G3 C4 E4", 4}, {"D2 | G3 A3 D4", 2},   {"D2 | F#3 A3 D4", 2}};
    const Progression second{{"E2 | G3 B3 E4", 4}, {"C2 | G3 C4 E4", 4}, {"G2 | G3 B3 D4", 4}, {"D2 | F#3 A3 D4", 4},
                             {"E2 | G3 B3 E4", 4}, {"C2 | G3 C4 E4", 4}, {"A2 | A3 C4 E4", 4}, {"D2 | F#3 A3 C4", 4}};
    const Progression bridge{{"C2 | G3 C4 E4", 4}, {"D2 | F#3 A3 D4", 4}, {"B1 | F#3 B3 D4", 4}, {"E2 | G3 B3 E4", 4},
                             {"A1 | A3 C4 E4", 4}, {"B1 | F#3 B3 D4", 4}, {"C2 | G3 C4 E4", 4},  {"D2 | A3 D4 F#4", 4}};

    const char* theme =
        "G5 . D5 . B4 D5 G5 A5 | F#5 - D5 - A4 - . . | E5 . G5 . B5 - A5 G5 | E5 - - . C5 D5 E5 . | "
        "D5 . G5 . B5 . A5 G5 | A5 - F#5 - D5 E5 F#5 . | G5 . E5 . C6 - B5 A5 | B5 - A5 - . . D5 .";
    const char* secondTheme =
        "B4 - - . E5 - G5 - | E5 - - - . . C5 D5 | D5 - - . G5 - B5 - | A5 - - - . . F#5 G5 | "
        "A5 - G5 - E5 - B4 - | C5 - E5 - G5 - E5 - | A5 - G5 - E5 - C5 - | D5 - - - . . . .";
    const char* bridgeTune =
        "E5 - - - G5 - - - | F#5 - - - A5 - - - | B5 - - - A5 - F#5 - | G5 - - - - - . . | "
        "E5 - - - A5 - - - | F#5 - - - B5 - - - | C6 - B5 - A5 - G5 - | F#5 - - - A5 - - .";
    const char* counter =
        "B4 - - - - - - - | A4 - - - - - - - | G4 - - - B4 - - - | C5 - - - - - - - | "
        "D5 - - - - - - - | C5 - - - A4 - - - | E5 - - - - - - - | D5 - - - C5 - - -";

    const std::string kick = Repeat("X.......x.x.....", 8);
    const std::string clap = Repeat("....X.......X...", 8);
    const std::string hats = Repeat("x.o.x.o.x.o.x.o.", 8);

    // A: bars 0-7.
    piece.Chords(ep, 0, verse, "X..x..x.", 2, 0.5f, 8.0f, 0.62f);
    piece.Bass(bass, 0, verse, "R . 8 R . R 5 .", 2, 0.78f);
    piece.Part(marimba, 0, theme, {.velocity = 0.95f});
    piece.Hits(0, kKick, kick, 0.8f);
    piece.Hits(0, kClap, clap, 0.45f);
    piece.Hits(0, kClosedHat, hats, 0.5f);

    // B: bars 8-15, the second theme over held chords and a marimba ripple.
    piece.Held(ep, 8, second, 0.5f);
    piece.Arpeggio(marimba, 8, second, {0, 1, 2, 1, 2, 3, 2, 1}, 2, 0.4f, 0.42f);
    piece.Bass(bass, 8, second, "R - - . 5 - R .", 2, 0.75f);
    piece.Part(vibes, 8, secondTheme, {.velocity = 0.95f});
    piece.Hits(8, kKick, Repeat("X.......X.......", 8), 0.7f);
    piece.Hits(8, kOpenHat, Repeat("..x...x...x...x.", 8), 0.35f);
    piece.Hits(8, kTambourine, Repeat("....x.......x...", 8), 0.4f);

    // A': bars 16-23, the theme on vibraphone with a glockenspiel an octave up,
    // the piano in broken chords, the drums fuller.
    piece.Arpeggio(ep, 16, verse, {0, 2, 1, 2, 0, 2, 1, 3}, 2, 0.45f, 0.55f);
    piece.Bass(bass, 16, verse, "R . 8 R . R 5 .", 2, 0.8f);
    piece.Part(vibes, 16, theme);
    piece.Part(glock, 16, theme, {.transpose = 12, .velocity = 0.8f});
    piece.Hits(16, kKick, kick, 0.85f);
    piece.Hits(16, kClap, clap, 0.5f);
    piece.Hits(16, kClosedHat, Repeat("xoxoxoxoxoxoxoxo", 8), 0.5f);
    piece.Hits(16, kCrash, "X..............." + Repeat("................", 7), 0.5f);

    // Bridge: bars 24-31, flute over strings, the drums down to a ride.
    piece.Held(strings, 24, bridge, 0.6f);
    piece.Arpeggio(ep, 24, bridge, {0, 1, 2, 3, 2, 1, 2, 3}, 2, 0.6f, 0.45f);
    piece.Bass(bass, 24, bridge, "R - - - - - 5 -", 2, 0.72f);
    piece.Part(flute, 24, bridgeTune, {.gate = 0.96f});
    piece.Hits(24, kRide, Repeat("x...x...x...x...", 8), 0.4f);
    piece.Hits(24, kKick, Repeat("X...............", 7) + "X.......X...X.X.", 0.6f);

    // A'': bars 32-39, the theme on marimba again with the flute's long line over it.
    piece.Chords(ep, 32, verse, "X..x..x.", 2, 0.5f, 8.0f, 0.62f);
    piece.Held(strings, 32, verse, 0.35f);
    piece.Bass(bass, 32, verse, "R . 8 R . R 5 .", 2, 0.8f);
    piece.Part(marimba, 32, theme);
    piece.Part(flute, 32, counter, {.velocity = 0.8f});
    piece.Part(glock, 36, "D6 . G6 . B6 . A6 G6 | A6 - F#6 - D6 E6 F#6 . | G6 . E6 . C7 - B6 A6 | B6 - A6 - . . D6 .",
               {.velocity = 0.7f});
    piece.Hits(32, kKick, kick, 0.85f);
    piece.Hits(32, kClap, clap, 0.5f);
    piece.Hits(32, kClosedHat, hats, 0.55f);
    return piece.Take();
}

// ===========================================================================
// [SECTION] mainmenu_night: 75 bpm, F major, 30 bars (96 s).
// Calm, no drums: a music-box tune and its echo over a warm pad, electric piano in
// broken chords and a slow bass; a flute second theme in D minor over harp; a
// bridge for celesta and strings; the tune again with the flute's line under it.
// ===========================================================================

Arrangement MenuNight() {
    Piece piece(kMenuNightBpm, 30);
    const int pad = piece.Channel({.program = kWarmPad, .volume = 72, .pan = 64, .reverb = 70, .chorus = 60});
    const int ep = piece.Channel({.program = kElectricPiano, .volume = 78, .pan = 42, .reverb = 55, .chorus = 40});
    const int box = piece.Channel({.program = kMusicBox, .volume = 100, .pan = 82, .reverb = 65});
    const int echo = piece.Channel({.program = kMusicBox, .volume = 56, .pan = 34, .reverb = 80});
    const int bass = piece.Channel({.program = kAcousticBass, .volume = 100, .pan = 64, .reverb = 25});
    const int flute = piece.Channel({.program = kFlute, .volume = 86, .pan = 52, .reverb = 70});
    const int harp = piece.Channel({.program = kHarp, .volume = 86, .pan = 80, .reverb = 60});
    const int strings = piece.Channel({.program = kSlowStrings, .volume = 74, .pan = 64, .reverb = 75, .chorus = 30});
    const int celesta = piece.Channel({.program = kCelesta, .volume = 94, .pan = 74, .reverb = 70});

    const Progression home{{"F2 | F3 A3 C4 E4", 4}, {"G2 | F3 Bb3 D4 G4", 4}, {"A2 | G3 C4 E4", 4},
                           {"Bb1 | F3 A3 D4", 4},   {"F2 | F3 A3 C4 E4", 4},  {"D2 | F3 A3 C4", 4},
                           {"G1 | F3 Bb3 D4", 4},   {"C2 | F3 Bb3 C4", 2},    {"C2 | E3 Bb3 C4", 2}};
    const Progression minor{{"D2 | F3 A3 D4", 4},   {"Bb1 | F3 Bb3 D4", 4},  {"A1 | F3 A3 C4", 4},
                            {"C2 | E3 G3 C4", 4},   {"D2 | F3 A3 D4", 4},    {"G1 | F3 Bb3 D4", 4},
                            {"Bb1 | F3 Bb3 D4", 4}, {"C2 | E3 G3 Bb3 C4", 4}};
    const Progression bridge{{"Bb1 | F3 A3 D4", 4}, {"A1 | G3 C4 E4", 4},  {"G1 | F3 Bb3 D4", 4},
                             {"F2 | F3 A3 C4", 4},  {"Bb1 | F3 A3 D4", 4}, {"C2 | F3 Bb3 C4", 4}};

    const char* tune =
        "C5 - F5 - A5 - G5 - | F5 - - - D5 - - - | E5 - G5 - C6 - A5 - | A5 - - - F5 - - - | "
        "C5 - F5 - A5 - C6 - | D6 - C6 - A5 - F5 - | G5 - Bb5 - A5 - G5 - | F5 - - - E5 - - -";
    const char* minorTune =
        "A5 - - - - - F5 G5 | A5 - - - Bb5 - A5 - | C6 - - - - - A5 - | G5 - - - - - . . | "
        "D6 - - - C6 - A5 - | Bb5 - - - A5 - G5 - | F5 - - - D5 - F5 - | E5 - - - - - - .";
    const char* bridgeTune =
        "D6 - - - C6 - - - | C6 - - - A5 - - - | Bb5 - - - G5 - - - | A5 - - - - - - - | "
        "F6 - - - D6 - - - | C6 - - - - - - -";
    const char* under =
        "A4 - - - - - - - | Bb4 - - - - - - - | C5 - - - - - - - | D5 - - - - - - - | "
        "A4 - - - C5 - - - | A4 - - - - - - - | Bb4 - - - D5 - - - | C5 - - - Bb4 - - -";

    // A: bars 0-7.
    piece.Held(pad, 0, home, 0.5f);
    piece.Arpeggio(ep, 0, home, {0, 1, 2, 3, 2, 1, 2, 3}, 2, 0.7f, 0.5f);
    piece.Bass(bass, 0, home, "R - - - - - 5 -", 2, 0.7f);
    piece.Part(box, 0, tune, {.velocity = 0.9f});
    piece.Part(echo, 0, tune, {.velocity = 0.55f, .delaySteps = 3});

    // B: bars 8-15, flute in D minor over a harp.
    piece.Held(pad, 8, minor, 0.42f);
    piece.Arpeggio(harp, 8, minor, {0, 1, 2, 3, 4, 3, 2, 1}, 2, 1.2f, 0.55f);
    piece.Bass(bass, 8, minor, "R - - - 5 - - -", 2, 0.7f);
    piece.Part(flute, 8, minorTune, {.gate = 0.96f, .velocity = 0.9f});

    // Bridge: bars 16-21, celesta and its echo over strings.
    piece.Held(strings, 16, bridge, 0.55f);
    piece.Held(ep, 16, bridge, 0.32f, 12);
    piece.Bass(bass, 16, bridge, "R - - - - - - -", 2, 0.65f);
    piece.Part(celesta, 16, bridgeTune, {.velocity = 0.85f});
    piece.Part(echo, 16, bridgeTune, {.velocity = 0.5f, .delaySteps = 3});

    // A': bars 22-29, the tune over a harp, the flute's line under it.
    piece.Held(pad, 22, home, 0.45f);
    piece.Arpeggio(harp, 22, home, {0, 2, 1, 3, 2, 4, 3, 2}, 2, 1.0f, 0.5f);
    piece.Bass(bass, 22, home, "R - - - 5 - 8 -", 2, 0.7f);
    piece.Part(box, 22, tune, {.velocity = 0.9f});
    piece.Part(echo, 22, tune, {.velocity = 0.5f, .delaySteps = 3});
    piece.Part(flute, 22, under, {.gate = 0.96f, .velocity = 0.75f});
    return piece.Take();
}

// ===========================================================================
// [SECTION] background_morning: 126 bpm, D major, 48 bars (91.4 s).
// Upbeat: a steel-guitar arpeggio in sixteenths, an octave-jumping synth bass, a
// soft square lead, four-on-the-floor drums; the theme again on vibraphone over
// chopped chords; a second theme over strings; a half-time bridge; the second
// theme and the first again, fuller, with a fill into the loop point.
// ===========================================================================

Arrangement BoardMorning() {
    Piece piece(kBoardMorningBpm, 48);
    const int guitar = piece.Channel({.program = kSteelGuitar, .volume = 84, .pan = 40, .reverb = 35});
    const int bass = piece.Channel({.program = kSynthBass, .volume = 92, .pan = 64, .reverb = 10});
    const int lead = piece.Channel({.program = kSquareLead, .volume = 66, .pan = 72, .reverb = 45, .chorus = 20});
    const int vibes = piece.Channel({.program = kVibraphone, .volume = 100, .pan = 84, .reverb = 50});
    const int strings = piece.Channel({.program = kStrings, .volume = 70, .pan = 64, .reverb = 60, .chorus = 20});
    const int pizz = piece.Channel({.program = kPizzicato, .volume = 90, .pan = 30, .reverb = 45});
    const int marimba = piece.Channel({.program = kMarimba, .volume = 96, .pan = 90, .reverb = 40});
    piece.Drums({.volume = 96, .reverb = 25});

    const Progression home{{"D2 | D4 F#4 A4", 4}, {"B1 | D4 F#4 B4", 4}, {"G1 | D4 G4 B4", 4}, {"A1 | C#4 E4 A4", 4},
                           {"D2 | D4 F#4 A4", 4}, {"B1 | D4 F#4 B4", 4}, {"G1 | D4 G4 B4", 4}, {"A1 | C#4 E4 A4", 4}};
    const Progression second{{"G1 | D4 G4 B4", 4},  {"A1 | C#4 E4 A4", 4}, {"F#1 | C#4 F#4 A4", 4},
                             {"B1 | D4 F#4 B4", 4}, {"G1 | D4 G4 B4", 4},  {"A1 | C#4 E4 A4", 4},
                             {"D2 | D4 F#4 A4", 4}, {"A1 | C#4 E4 G4", 4}};
    const Progression bridge{{"E2 | E4 G4 B4", 4},  {"F#2 | C#4 F#4 A4", 4}, {"G1 | D4 G4 B4", 4},
                             {"A1 | C#4 E4 A4", 4}, {"E2 | E4 G4 B4", 4},    {"F#2 | C#4 F#4 A4", 4},
                             {"G1 | D4 F#4 B4", 4}, {"A1 | D4 E4 A4", 2},    {"A1 | C#4 E4 A4", 2}};

    const char* theme =
        "F#5 - A5 - D6 - A5 - | B5 - - A5 F#5 - D5 - | G5 - B5 - D6 - B5 G5 | A5 - - - E5 - - - | "
        "F#5 - A5 - D6 - E6 - | F#6 - - E6 D6 - B5 - | G5 A5 B5 D6 - B5 A5 G5 | A5 - - - - - . .";
    const char* secondTheme =
        "D6 - - B5 - - G5 - | C#6 - - A5 - - E5 - | F#5 - A5 - C#6 - A5 - | B5 - - - D6 - - - | "
        "D6 - - B5 - - G5 - | E6 - - C#6 - - A5 - | F#6 - E6 - D6 - A5 - | G5 - F#5 - E5 - C#5 -";
    const char* bridgeTune =
        "G5 - - - B5 - - - | A5 - - - C#6 - - - | B5 - - - D6 - - - | C#6 - - - E6 - - - | "
        "E6 - D6 - B5 - G5 - | A5 - C#6 - A5 - F#5 - | F#5 - G5 - B5 - D6 - | E6 - - - C#6 - - -";
    const char* counter =
        "A5 - - - - - - - | F#5 - - - - - - - | G5 - - - - - - - | E5 - - - - - - - | "
        "A5 - - - - - - - | B5 - - - - - - - | D6 - - - - - - - | C#6 - - - - - - -";

    const std::string four = Repeat("X...X...X...X...", 8);
    const std::string backbeat = Repeat("....X.......X...", 8);
    const std::string hats = Repeat("..x...x...x...x.", 8);
    const std::string fill = Repeat("....X.......X...", 7) + "....X...X.X.XXXX";
    const std::string crashOnce = "X..............." + Repeat("................", 7);

    // A: bars 0-7.
    piece.Arpeggio(guitar, 0, home, {0, 1, 2, 1, 3, 2, 1, 2, 0, 1, 2, 1, 3, 2, 4, 2}, 4, 0.3f, 0.6f);
    piece.Bass(bass, 0, home, "R 8 R 8 R 8 R 8", 2, 0.75f);
    piece.Part(lead, 0, theme, {.gate = 0.85f, .velocity = 0.85f});
    piece.Hits(0, kKick, four, 0.85f);
    piece.Hits(0, kSnare, backbeat, 0.55f);
    piece.Hits(0, kClosedHat, hats, 0.5f);

    // A': bars 8-15, vibraphone over chopped guitar chords and strings.
    piece.Chords(guitar, 8, home, "x.xx.x.xx.x.x.xx", 4, 0.2f, 6.0f, 0.55f);
    piece.Held(strings, 8, home, 0.4f);
    piece.Bass(bass, 8, home, "R . R 8 . 8 R .", 2, 0.78f);
    piece.Part(vibes, 8, theme);
    piece.Part(marimba, 8, theme, {.transpose = -12, .velocity = 0.55f});
    piece.Hits(8, kKick, four, 0.85f);
    piece.Hits(8, kClap, backbeat, 0.5f);
    piece.Hits(8, kClosedHat, Repeat("xoxoxoxoxoxoxoxo", 8), 0.45f);
    piece.Hits(8, kOpenHat, Repeat("..........x.....", 8), 0.35f);

    // B: bars 16-23, the second theme over strings and pizzicato.
    piece.Held(strings, 16, second, 0.5f);
    piece.Arpeggio(pizz, 16, second, {0, 1, 2, 1, 0, 1, 2, 3}, 2, 0.4f, 0.55f);
    piece.Bass(bass, 16, second, "R - 5 - R - 8 -", 2, 0.75f);
    piece.Part(lead, 16, secondTheme, {.gate = 0.85f, .velocity = 0.85f});
    piece.Hits(16, kKick, Repeat("X..x..X...X.....", 8), 0.8f);
    piece.Hits(16, kSnare, backbeat, 0.5f);
    piece.Hits(16, kTambourine, hats, 0.45f);
    piece.Hits(16, kCrash, crashOnce, 0.45f);

    // Bridge: bars 24-31, half time: vibraphone over the guitar's arpeggio and a ride.
    piece.Arpeggio(guitar, 24, bridge, {0, 1, 2, 3, 2, 1, 2, 3}, 2, 0.5f, 0.5f);
    piece.Held(strings, 24, bridge, 0.42f);
    piece.Bass(bass, 24, bridge, "R - - - 5 - - -", 2, 0.7f);
    piece.Part(vibes, 24, bridgeTune, {.velocity = 0.95f});
    piece.Hits(24, kKick, Repeat("X.......X.......", 8), 0.7f);
    piece.Hits(24, kSideStick, Repeat("........X.......", 8), 0.5f);
    piece.Hits(24, kRide, Repeat("x.x.x.x.x.x.x.x.", 8), 0.35f);

    // B': bars 32-39, the second theme on lead and vibraphone in octaves.
    piece.Arpeggio(guitar, 32, second, {0, 1, 2, 1, 3, 2, 1, 2}, 4, 0.3f, 0.55f);
    piece.Held(strings, 32, second, 0.45f);
    piece.Bass(bass, 32, second, "R 8 R 8 R 8 R 8", 2, 0.78f);
    piece.Part(lead, 32, secondTheme, {.gate = 0.85f, .velocity = 0.8f});
    piece.Part(vibes, 32, secondTheme, {.transpose = -12, .velocity = 0.8f});
    piece.Hits(32, kKick, four, 0.85f);
    piece.Hits(32, kClap, backbeat, 0.5f);
    piece.Hits(32, kClosedHat, Repeat("xxxxxxxxxxxxxxxx", 8), 0.35f);
    piece.Hits(32, kCrash, crashOnce, 0.45f);

    // A'': bars 40-47, the theme with a marimba line above and a fill into the top.
    piece.Arpeggio(guitar, 40, home, {0, 1, 2, 1, 3, 2, 1, 2, 0, 1, 2, 1, 3, 2, 4, 2}, 4, 0.3f, 0.6f);
    piece.Arpeggio(pizz, 40, home, {0, 2, 1, 2}, 1, 0.5f, 0.45f, 12);
    piece.Bass(bass, 40, home, "R 8 R 8 R 8 R 8", 2, 0.78f);
    piece.Part(lead, 40, theme, {.gate = 0.85f, .velocity = 0.85f});
    piece.Part(marimba, 40, counter, {.transpose = 12, .velocity = 0.6f});
    piece.Hits(40, kKick, four, 0.85f);
    piece.Hits(40, kSnare, fill, 0.55f);
    piece.Hits(40, kClosedHat, hats, 0.5f);
    return piece.Take();
}

// ===========================================================================
// [SECTION] background_night: 90 bpm, A minor, 36 bars (96 s).
// Calm: a nylon guitar rolling through seventh chords, an acoustic bass, a flute
// tune over a soft pad, brushed kick, side stick and maracas; a vibraphone second
// theme; a bridge for strings over strummed chords; the tune again with the
// vibraphone's line over it; a four-bar turn back to the top.
// ===========================================================================

Arrangement BoardNight() {
    Piece piece(kBoardNightBpm, 36);
    const int guitar = piece.Channel({.program = kNylonGuitar, .volume = 96, .pan = 48, .reverb = 45});
    const int bass = piece.Channel({.program = kAcousticBass, .volume = 100, .pan = 64, .reverb = 20});
    const int flute = piece.Channel({.program = kFlute, .volume = 90, .pan = 78, .reverb = 60});
    const int pad = piece.Channel({.program = kWarmPad, .volume = 62, .pan = 64, .reverb = 70, .chorus = 50});
    const int vibes = piece.Channel({.program = kVibraphone, .volume = 92, .pan = 84, .reverb = 55});
    const int strings = piece.Channel({.program = kSlowStrings, .volume = 80, .pan = 60, .reverb = 70, .chorus = 20});
    const int clarinet = piece.Channel({.program = kClarinet, .volume = 80, .pan = 40, .reverb = 60});
    piece.Drums({.volume = 84, .reverb = 35});

    const Progression home{{"A1 | A3 C4 E4 G4", 4}, {"F1 | F3 A3 C4 E4", 4}, {"G1 | G3 B3 D4 F4", 4},
                           {"C2 | G3 C4 E4 B4", 4}, {"D2 | F3 A3 C4 D4", 4}, {"E2 | G3 B3 D4 E4", 4},
                           {"F1 | F3 A3 C4 E4", 4}, {"E2 | G#3 B3 D4 E4", 4}};
    const Progression second{{"D2 | F3 A3 C4 D4", 4}, {"G1 | F3 B3 D4 G4", 4}, {"C2 | G3 B3 C4 E4", 4},
                             {"F1 | F3 A3 C4 E4", 4}, {"B1 | F3 A3 B3 D4", 4}, {"E2 | G#3 B3 D4 E4", 4},
                             {"A1 | G3 A3 C4 E4", 4}, {"A1 | G3 A3 C#4 E4", 4}};
    const Progression bridge{{"F1 | F3 A3 C4 E4", 4}, {"G1 | G3 B3 D4", 4},    {"E2 | G3 B3 D4 E4", 4},
                             {"A1 | G3 A3 C4 E4", 4}, {"D2 | F3 A3 C4 D4", 4}, {"G1 | F3 G3 B3 D4", 4},
                             {"C2 | G3 B3 C4 E4", 4}, {"E2 | A3 B3 D4 E4", 2}, {"E2 | G#3 B3 D4 E4", 2}};
    const Progression turn{
        {"A1 | A3 C4 E4 G4", 4}, {"F1 | F3 A3 C4 E4", 4}, {"D2 | F3 A3 C4 D4", 4}, {"E2 | G#3 B3 D4 E4", 4}};

    const char* tune =
        "E5 - - - A5 - G5 E5 | C5 - - - - - A4 C5 | D5 - - - G5 - F5 D5 | E5 - - - - - . . | "
        "F5 - - - A5 - C6 - | B5 - - - G5 - E5 - | A5 - G5 - F5 - E5 - | G#5 - - - B5 - - .";
    const char* secondTheme =
        "A5 - - - F5 - D5 - | B4 - D5 - F5 - - - | E5 - - - G5 - B5 - | A5 - - - - - . . | "
        "D6 - - - B5 - A5 - | G#5 - - - E5 - D5 - | C5 - - - E5 - A5 - | G5 - - - C#5 - - -";
    const char* bridgeTune =
        "A4 - - - - - - - | B4 - - - D5 - - - | E5 - - - - - - - | C5 - - - - - - - | "
        "D5 - - - F5 - - - | G5 - - - F5 - - - | E5 - - - - - - - | B4 - - - - - - -";
    const char* over =
        "C6 - - - B5 - - - | A5 - - - G5 - - - | B5 - - - - - - - | G5 - - - - - - - | "
        "A5 - - - F5 - - - | G5 - - - E5 - - - | C6 - - - A5 - - - | B5 - - - G#5 - - -";

    const std::string kick = Repeat("X.......x.......", 8);
    const std::string stick = Repeat("....x.......x...", 8);
    const std::string shaker = Repeat("xoxoxoxoxoxoxoxo", 8);

    // A: bars 0-7.
    piece.Arpeggio(guitar, 0, home, {0, 1, 2, 3, 1, 2, 3, 2}, 2, 1.0f, 0.6f);
    piece.Held(pad, 0, home, 0.4f);
    piece.Bass(bass, 0, home, "R - - - 5 - - .", 2, 0.72f);
    piece.Part(flute, 0, tune, {.gate = 0.95f, .velocity = 0.9f});
    piece.Hits(0, kKick, kick, 0.6f);
    piece.Hits(0, kSideStick, stick, 0.45f);
    piece.Hits(0, kMaracas, shaker, 0.35f);

    // B: bars 8-15, the second theme on vibraphone, strings under it.
    piece.Arpeggio(guitar, 8, second, {0, 2, 1, 3, 2, 1, 3, 2}, 2, 1.0f, 0.55f);
    piece.Held(strings, 8, second, 0.4f);
    piece.Bass(bass, 8, second, "R - - . R 5 - .", 2, 0.72f);
    piece.Part(vibes, 8, secondTheme, {.velocity = 0.95f});
    piece.Hits(8, kKick, Repeat("X.....x...x.....", 8), 0.6f);
    piece.Hits(8, kSideStick, stick, 0.4f);
    piece.Hits(8, kMaracas, Repeat("x.x.x.x.x.x.x.x.", 8), 0.35f);

    // Bridge: bars 16-23, strings and clarinet over strummed chords.
    piece.Chords(guitar, 16, bridge, "X...x.x.", 2, 1.2f, 18.0f, 0.55f);
    piece.Part(strings, 16, bridgeTune, {.gate = 0.98f, .velocity = 0.8f});
    piece.Part(clarinet, 16, bridgeTune, {.gate = 0.95f, .transpose = -12, .velocity = 0.6f});
    piece.Bass(bass, 16, bridge, "R - - - - - - -", 2, 0.65f);
    piece.Hits(16, kMaracas, shaker, 0.3f);
    piece.Hits(16, kKick, Repeat("X...............", 8), 0.5f);

    // A': bars 24-31, the tune with the vibraphone's line over it.
    piece.Arpeggio(guitar, 24, home, {0, 3, 1, 2, 0, 3, 1, 2}, 2, 1.0f, 0.55f);
    piece.Held(pad, 24, home, 0.38f);
    piece.Bass(bass, 24, home, "R - - . 5 - R .", 2, 0.72f);
    piece.Part(flute, 24, tune, {.gate = 0.95f, .velocity = 0.9f});
    piece.Part(vibes, 24, over, {.velocity = 0.6f});
    piece.Hits(24, kKick, kick, 0.6f);
    piece.Hits(24, kSideStick, Repeat("....x.......x..x", 8), 0.45f);
    piece.Hits(24, kMaracas, shaker, 0.4f);

    // Turn: bars 32-35, back to the top.
    piece.Arpeggio(guitar, 32, turn, {0, 1, 2, 3, 1, 2, 3, 2}, 2, 1.0f, 0.5f);
    piece.Held(pad, 32, turn, 0.4f);
    piece.Bass(bass, 32, turn, "R - - - - - - -", 2, 0.7f);
    piece.Part(clarinet, 32, "E5 - - - - - - - | C5 - - - - - - - | D5 - - - F5 - - - | E5 - - - G#4 - - -",
               {.gate = 0.95f, .velocity = 0.7f});
    piece.Hits(32, kKick, Repeat("X...............", 4), 0.5f);
    piece.Hits(32, kMaracas, Repeat("x.x.x.x.x.x.x.x.", 4), 0.3f);
    return piece.Take();
}

}  // namespace synth
