// Text notation of the sound synthesiser's scores: note names, chords, grid parts and drum lines.
#include "notation.h"

#include <stdexcept>
#include <string>

namespace synth {

namespace {

// Only the space character separates tokens, so a tab stays inside one. The views point into
// `text`, which must outlive them. Runs of spaces give no empty token, so ParsePart may call
// back() on each.
std::vector<std::string_view> SplitTokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') {
            ++i;
        }
        if (i > start) {
            tokens.push_back(text.substr(start, i - start));
        }
    }
    return tokens;
}

[[noreturn]] void Fail(std::string_view what, std::string_view token) {
    throw std::invalid_argument(std::string(what) + " \"" + std::string(token) + "\"");
}

}  // namespace

int ParseKey(std::string_view name) {
    // Semitones above C of each letter A..G.
    constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7};
    // The length test comes first because name[1] is read below without another check.
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
        Fail("not a note name:", name);
    }
    int semitone = kLetter[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // Exactly one octave digit must remain. For "C#", i is 2 and the length test fails before
    // name[2] could be read.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') {
        Fail("not a note name:", name);
    }
    const int octave = name[i] - '0';
    // The octave is that of the written letter, so "Cb4" is 12 * 5 - 1 = 59, just below C4.
    return 12 * (octave + 1) + semitone;
}

std::vector<int> ParseChord(std::string_view text) {
    std::vector<int> keys;
    for (std::string_view token : SplitTokens(text)) {
        keys.push_back(ParseKey(token));
    }
    if (keys.empty()) {
        Fail("empty chord", text);
    }
    return keys;
}

// `steps` is both the write position and the final length: "D5 - ." gives one note at step 0 with
// length 2, and 3 steps.
Part ParsePart(std::string_view text) {
    Part part;
    bool holding = false;  // whether "-" may extend the last note
    for (std::string_view token : SplitTokens(text)) {
        // Skipping leaves `holding` alone, so a note can be held across a bar line.
        if (token == "|") {
            continue;
        }
        if (token == "-") {
            if (!holding) {
                Fail("hold with no note to hold in part", text);
            }
            ++part.notes.back().length;
        } else if (token == ".") {
            // A rest ends the note for good: "D5 . -" throws.
            holding = false;
        } else {
            float velocity = kNormal;
            std::string_view name = token;
            // One mark at most is stripped; "C4!!" or a lone "!" then fails in ParseKey.
            if (name.back() == '!') {
                velocity = kAccent;
                name.remove_suffix(1);
            } else if (name.back() == '?') {
                velocity = kSoft;
                name.remove_suffix(1);
            }
            part.notes.push_back(NoteEvent{part.steps, 1, ParseKey(name), velocity});
            holding = true;
        }
        ++part.steps;
    }
    return part;
}

HitLine ParseHits(std::string_view text) {
    HitLine line;
    for (char c : text) {
        switch (c) {
            case ' ':
            case '|':
                // `continue` bypasses the step count below, while `break` leaves only the switch
                // and reaches it, so "X.|o" puts hits at steps 0 and 2.
                continue;
            case 'X':
                line.hits.push_back(Hit{line.steps, 1.0f});
                break;
            case 'x':
                line.hits.push_back(Hit{line.steps, 0.7f});
                break;
            case 'o':
                line.hits.push_back(Hit{line.steps, 0.4f});
                break;
            case '.':
                break;
            default:
                Fail("unknown drum mark in line", text);
        }
        ++line.steps;
    }
    return line;
}

}  // namespace synth
