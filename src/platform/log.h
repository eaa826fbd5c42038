// Log lines: diagnostics for developers, never shown to the player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace platform {

/// Writes each line to standard error and, when asked to, keeps the latest
/// lines in memory so that a headless run can put its log into its state
/// dump. The kept lines are a ring: past the capacity the oldest go, and
/// dropped() counts them, so a long run holds a bounded log.
class Log {
public:
    /// Lines kept by default: far more than a run writes unless something
    /// logs every frame.
    static constexpr std::size_t kDefaultCapacity = 10000;

    /// Keep written lines in memory (headless runs and tests).
    void SetKeepLines(bool keep) { keep_ = keep; }
    /// Silence standard error (tests that provoke expected errors).
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    /// How many lines to keep at most (at least 1); older ones are dropped.
    void SetCapacity(std::size_t lines);

    /// Writes one line; a trailing newline is added by the log.
    void Write(std::string_view line);

    /// The kept lines, oldest first.
    const std::deque<std::string>& Lines() const { return lines_; }
    /// Lines dropped from the front of the kept ones so far.
    std::uint64_t dropped() const { return dropped_; }

private:
    bool keep_ = false;
    bool quiet_ = false;
    std::size_t capacity_ = kDefaultCapacity;
    std::deque<std::string> lines_;
    std::uint64_t dropped_ = 0;
};

}  // namespace platform
