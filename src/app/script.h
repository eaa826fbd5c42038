// Automation scripts: commands by frame number, for tests and bug reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/input.h"

namespace app {

/// One script command. Input commands are delivered as input of their frame
/// step; `shot`, `dump` and `quit` run after that frame has been drawn.
struct ScriptCommand {
    enum class Kind { Tap, Press, Back, Hide, Shot, Dump, Quit, Down, Move, Up, Wheel, Type, Erase, Enter };
    std::int64_t frame = 0;
    Kind kind = Kind::Tap;
    float x = 0, y = 0;      ///< Tap, Down, Move, Up, Wheel: reference-frame pixel, origin top left
    float notches = 0;       ///< Wheel: notches turned, positive away from the player
    bool atPointer = false;  ///< Wheel: turned where the pointer already is (x, y unused)
    std::string text;        ///< Press: object name; Shot/Dump: path; Type: the text typed
    int line = 0;            ///< line in the script file, 1-based
};

/// Puts an input command (tap, down, move, up, wheel, back, and while the
/// game wants text: type, key) into the
/// frame's input, after what the device gave it; other commands change nothing.
void ApplyInput(const ScriptCommand& command, platform::Input& input);

/// Parses a whole script; a malformed line gives nothing and an error with
/// its line number. Commands come back sorted by frame, stable by line. A
/// drag line comes back as the pointer commands it stands for: a down at its
/// frame, a move in each frame it is held, an up where it ends.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error);

}  // namespace app
