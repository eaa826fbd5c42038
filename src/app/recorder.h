// --record: a run's input written down as an automation script that replays it.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/input.h"
#include "platform/kv_store.h"

namespace app {

/// Writes the input of each frame step as script commands of that frame:
/// a press and release in the same frame as `tap`, otherwise `down`, `move`
/// (while held, when the pointer moved), `up`; `wheel` and `back`. The file
/// starts with `header`, each line as a comment. Lines are flushed as they
/// are written, so a run that crashes leaves its input up to the crash.
class InputRecorder {
public:
    /// Opens (replaces) `path`; nothing and a sentence in `error` when it cannot.
    static std::unique_ptr<InputRecorder> Create(const std::string& path, const std::vector<std::string>& header,
                                                 std::string& error);

    /// Records the input of frame step `frame`, as the engine gets it (the
    /// device's and a script's together).
    void Record(std::int64_t frame, const platform::Input& input);
    /// Whether everything so far reached the file.
    bool ok() const { return static_cast<bool>(out_); }

private:
    explicit InputRecorder(std::ofstream out) : out_(std::move(out)) {}
    void Line(std::int64_t frame, const std::string& command);

    std::ofstream out_;
    platform::Vec2 last_{-1, -1};  // the position last written
};

/// The recording's opening comment lines: what a replay needs besides the
/// input (seed, clock, size, settings, the progress it started from) and the
/// command that replays it. `dataDir` is empty when progress is kept in memory.
std::vector<std::string> RecordingHeader(const Options& opt, std::uint64_t seed, const std::string& clock,
                                         const std::string& dataDir, const platform::KeyValueStore& store);

}  // namespace app
