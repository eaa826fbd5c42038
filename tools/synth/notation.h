// Text notation of the sound synthesiser's scores: note names, chords, grid parts and drum lines.
//
// A part is written on a grid, one token per step, tokens separated by spaces:
//
//     "D5 . B4 D5 G5 - - . | F#5 . E5 D5 A4 - - ."
//
// a note name starts a note one step long, "-" holds the previous note one step
// more, "." is a rest and "|" is a bar line that takes no time. A note name may
// end in "!" (accent) or "?" (soft). Drum lines use one character per step:
// "X" accent, "x" normal, "o" ghost, "." nothing; spaces and "|" are ignored.
// Mistakes in a score are programming errors and throw std::invalid_argument.
#pragma once

#include <string_view>
#include <vector>

namespace synth {

/// Velocities the notation knows.
inline constexpr float kAccent = 1.0f;
inline constexpr float kNormal = 0.8f;
inline constexpr float kSoft = 0.5f;

/// MIDI key of a note name: "C4" = 60, "F#3" = 54, "Bb5" = 82.
int ParseKey(std::string_view name);

/// Keys of a chord written as note names separated by spaces: "G3 B3 D4".
std::vector<int> ParseChord(std::string_view text);

/// One note of a part: start and length in grid steps, MIDI key, velocity 0..1.
struct NoteEvent {
    int step;
    int length;
    int key;
    float velocity;
};

/// A parsed part: its notes and its total length in steps (rests included).
struct Part {
    std::vector<NoteEvent> notes;
    int steps = 0;
};

/// Parses a grid part (see the file comment).
Part ParsePart(std::string_view text);

/// One drum hit: grid step and velocity.
struct Hit {
    int step;
    float velocity;
};

/// A parsed drum line and its length in steps.
struct HitLine {
    std::vector<Hit> hits;
    int steps = 0;
};

/// Parses a drum line (see the file comment).
HitLine ParseHits(std::string_view text);

}  // namespace synth
