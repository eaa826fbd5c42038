// --record: a run's input written down as an automation script that replays it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/input.h"
#include "platform/files.h"
#include "platform/kv_store.h"

namespace app {

/// Writes the input of each frame step as script commands of that frame:
/// a press and release in the same frame as `tap`, otherwise `down`, `move`
/// (while held, when the pointer moved), `up`; `wheel` and `back`. The file
/// starts with `header`, each line as a comment. The recording is written as
/// `shot` and `dump` are (platform/files.h): the lines go to a hidden
/// temporary beside `path` as they come, and Finish gives it the name, so a
/// link or device is never written through and a write error leaves the old
/// file. A run that dies leaves its input up to that point in the temporary.
class InputRecorder {
public:
    /// Starts the recording `path` (replacing a regular file there at the
    /// end); nothing and a sentence in `error` when it cannot.
    static std::unique_ptr<InputRecorder> Create(const std::string& path, const std::vector<std::string>& header,
                                                 std::string& error);

    /// Records the input of frame step `frame`, as the engine gets it (the
    /// device's and a script's together).
    void Record(std::int64_t frame, const platform::Input& input);
    /// Whether everything so far reached the file.
    bool ok() const { return file_.error().empty(); }
    /// The first write error, as one sentence naming the recording.
    std::string error() const;
    /// Flushes the recording to the disk and gives it its name; false (and
    /// error()) when any write failed.
    bool Finish();

private:
    InputRecorder(std::string path, platform::StagedFile file) : path_(std::move(path)), file_(std::move(file)) {}
    void Line(std::int64_t frame, const std::string& command);

    std::string path_;
    platform::StagedFile file_;
    platform::Vec2 last_{-1, -1};  // the position last written
};

/// The recording's opening comment lines: what a replay needs besides the
/// input (seed, clock, size, settings, the progress it started from) and the
/// command that replays it. `dataDir` is empty when progress is kept in memory.
std::vector<std::string> RecordingHeader(const Options& opt, std::uint64_t seed, const std::string& clock,
                                         const std::string& dataDir, const platform::KeyValueStore& store);

}  // namespace app
