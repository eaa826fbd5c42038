// Log lines: diagnostics for developers, never shown to the player.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Writes each line to standard error and, when asked to, keeps it in memory
/// so that a headless run can put the whole log into its state dump.
class Log {
public:
    /// Keep written lines in memory (headless runs and tests).
    void SetKeepLines(bool keep) { keep_ = keep; }
    /// Silence standard error (tests that provoke expected errors).
    void SetQuiet(bool quiet) { quiet_ = quiet; }

    /// Writes one line; a trailing newline is added by the log.
    void Write(std::string_view line);

    /// The kept lines, oldest first.
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    bool keep_ = false;
    bool quiet_ = false;
    std::vector<std::string> lines_;
};

}  // namespace platform
