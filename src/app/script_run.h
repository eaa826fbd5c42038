// One run of an automation script over the frames of the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/script.h"
#include "engine/engine.h"
#include "platform/display.h"

namespace app {

/// Plays a parsed script against a running engine. Each frame step:
///
///     run.FeedInput();      // after the backend's PollEvents
///     engine.Step(dt);      // the run acts in the engine's afterFrame hook
///
/// FeedInput puts the frame's input commands (tap, press, pointer, wheel,
/// back) into the services' input, after what the device reported; once the
/// frame is drawn the run saves its shots and dumps, takes its quit, and moves
/// on to the next frame. A command that fails (a press of a button that is not
/// shown or not in view, a file that cannot be written) is reported on
/// standard error with its line and frame and stops the run with status 1.
///
/// The run installs itself as the engine's afterFrame hook and removes
/// itself when it goes; the engine must outlive it.
class ScriptRun {
public:
    /// Writes a captured frame to a file (the backend's PNG writer); false
    /// on failure, with one sentence in `error`.
    using ShotWriter =
        std::function<bool(const platform::RgbImage& image, const std::string& path, std::string* error)>;

    ScriptRun(std::vector<ScriptCommand> commands, platform::Engine& engine, ShotWriter writeShot);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    /// Adds the input commands of the coming frame step to the input.
    void FeedInput();

    /// Frame steps run so far: the number of the coming frame step.
    std::int64_t frame() const { return frame_; }
    /// A quit command ran, or a command failed.
    bool stopped() const { return stopped_; }
    /// The program's exit status: 0, or 1 once a command failed.
    int status() const { return status_; }
    /// What failed, empty while nothing did.
    const std::string& error() const { return error_; }

private:
    void AfterFrame();
    void Fail(const ScriptCommand& command, const std::string& why);
    /// A tap at the centre of the shown button named `name`; what is wrong
    /// when none is shown or its centre is not in view (empty on success).
    std::string Press(const std::string& name);
    void Tap(platform::Vec2 at);

    std::vector<ScriptCommand> commands_;
    platform::Engine& engine_;
    ShotWriter writeShot_;
    std::size_t next_ = 0;    // first command not yet behind the current frame
    std::int64_t frame_ = 0;  // frame step being run
    bool stopped_ = false;
    int status_ = 0;
    std::string error_;
};

}  // namespace app
