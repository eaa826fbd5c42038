// Log lines: diagnostics for developers, never shown to the player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

/// Log lines go to the log file, when one is open, and, when asked to, are
/// kept in memory so that a headless run can put its log into its state
/// dump; they reach standard error only when echoed (--verbose). Errors (a
/// damaged save, a missing asset, a bad setting) reach standard error too.
/// The kept lines are a ring: past the capacity the oldest go, and dropped()
/// counts them, so a long run holds a bounded log.
class Log {
public:
    /// Lines kept by default: far more than a run writes unless something
    /// logs every frame.
    static constexpr std::size_t kDefaultCapacity = 10000;

    /// Keep written lines in memory (headless runs and tests).
    void SetKeepLines(bool keep) { keep_ = keep; }
    /// Silence standard error, errors included (tests that provoke expected errors).
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    /// Every line to standard error as well, not only errors (--verbose).
    void SetEcho(bool echo) { echo_ = echo; }
    /// Writes the lines from now on to the file at `path`, replacing what it
    /// held, up to kFileLimit bytes. False, with the reason, when it cannot
    /// be opened; the log goes on without it.
    bool OpenFile(const std::string& path, std::string* error);
    /// A log file holds at most this many bytes; a last line says so.
    static constexpr std::size_t kFileLimit = 4u << 20;
    /// How many lines to keep at most (at least 1); older ones are dropped.
    void SetCapacity(std::size_t lines);

    /// Writes one line; a trailing newline is added by the log.
    void Write(std::string_view line);
    /// Writes one line that the person running the game should see: it
    /// reaches standard error whether or not lines are echoed.
    void Error(std::string_view line);

    /// The kept lines, oldest first.
    const std::deque<std::string>& Lines() const { return lines_; }
    /// Lines dropped from the front of the kept ones so far.
    std::uint64_t dropped() const { return dropped_; }

    Log() = default;
    ~Log();
    /// A log taken over keeps its file; the one it replaces closes its own.
    Log(Log&& other) noexcept { *this = std::move(other); }
    Log& operator=(Log&& other) noexcept;

private:
    void Put(std::string_view line, bool toStderr);
    bool keep_ = false;
    bool quiet_ = false;
    bool echo_ = false;
    std::FILE* file_ = nullptr;
    std::size_t fileBytes_ = 0;
    std::size_t capacity_ = kDefaultCapacity;
    std::deque<std::string> lines_;
    std::uint64_t dropped_ = 0;
};

}  // namespace platform
